/*
 * Gathers an open document's datasets, working folder and system folder into one aggregate; the
 * dataset members are references, so the result must not outlive the document.
 */
#include "tabellecomposizione.h"

#include "common/configurazione.h"
#include "store/documentopratica.h"

TabelleComposizione TabelleDaDocumento(DocumentoPratica &documento, const QStringList &aImmobiliOrdinati)
{
    return {documento.ClientDataSetDATI, documento.ClientDataSetLOTTI, documento.ClientDataSetIMMOBILI,
        documento.ClientDataSetSOGGETTI, documento.ClientDataSetPROFESSIONISTA,
        documento.ClientDataSetIMPOSTAZIONISTAMPA, documento.cArchivioPath, aImmobiliOrdinati,
        documento.ambiente().configurazione.cSystemPath};
}
