/*
 * Adds a property to the test document's current lot, sets its municipality and returns the
 * identifier read back from the still current record.
 */
#include "documentovisuratest.h"

#include "store/operazionipratica.h"

namespace visuratest {

int DocumentoVisura::aggiungiImmobile(int nTipo, const QString &cComune)
{
    ClientDataSet &imm = doc->ClientDataSetIMMOBILI;
    ValoriDefaultImmobile(imm, idLotto(), nTipo);
    imm.edit();
    imm.fieldByName(QStringLiteral("COMUNE")).setAsString(cComune);
    imm.post();
    return imm.fieldByName(QStringLiteral("IDUNICO")).asInteger();
}

} // namespace visuratest
