#include "tabellecomposizione.h"

#include "store/documentopratica.h"

TabelleComposizione TabelleDaDocumento(DocumentoPratica &documento, const QStringList &aImmobiliOrdinati)
{
    return {documento.ClientDataSetDATI, documento.ClientDataSetLOTTI, documento.ClientDataSetIMMOBILI,
        documento.ClientDataSetSOGGETTI, documento.ClientDataSetPROFESSIONISTA,
        documento.ClientDataSetIMPOSTAZIONISTAMPA, documento.cArchivioPath, aImmobiliOrdinati};
}
