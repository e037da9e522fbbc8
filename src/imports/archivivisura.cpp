/*
 * Fills an ArchiviVisura with functions that answer from the municipalities and land-quality
 * tables, a section table on disk and the cadastral value calculation. The table lookups hold
 * their cursors by shared pointer, so they outlive the call that built them, and copies of the
 * result search through the same cursors. A text that is not found comes back empty, and an
 * unknown municipality as nullopt.
 */
#include "imports/archivivisura.h"

#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"
#include "valuation/valorecatastale.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A cursor of its own over a lookup table, so the pages' positions stay where they are.
std::shared_ptr<ClientDataSet> cursore(ClientDataSet *origine)
{
    if (!origine || !origine->isActive())
        return nullptr;
    // A range or filter on the clone would hide rows from locate, so both are lifted here.
    auto c = std::make_shared<ClientDataSet>();
    c->cloneCursor(*origine);
    c->cancelRange();
    c->setFiltered(false);
    return c;
}

QString testoSeTrovato(
    const std::shared_ptr<ClientDataSet> &ds, const QString &cChiave, const QString &cValore, const QString &cRisultato)
{
    // A table that was closed when the lookups were built arrives here as a null cursor and gives
    // an empty text, like a missing column.
    if (!ds || cValore.isEmpty() || !ds->findField(cChiave) || !ds->findField(cRisultato))
        return {};
    return ds->locate(cChiave, {cValore}) ? ds->fieldByName(cRisultato).asString() : QString();
}

} // namespace

ArchiviVisura ArchiviDaAmbiente(const AmbientePratica &ambiente)
{
    ArchiviVisura a;
    const auto comuni = cursore(ambiente.ClientDataSetCOMUNIFORLOOKUP);
    const auto qualita = cursore(ambiente.ClientDataSetQUALITATERRENI);
    a.comune = [comuni](const QString &cComune) -> std::optional<DatiComuneVisura> {
        if (!comuni || cComune.isEmpty() || !comuni->locate(QStringLiteral("COMUNE"), {cComune}))
            return std::nullopt;
        return DatiComuneVisura {comuni->fieldByName(QStringLiteral("PROVINCIA")).asString(),
            comuni->findField(QStringLiteral("CAP")) ? comuni->fieldByName(QStringLiteral("CAP")).asString()
                                                     : QString()};
    };
    a.comuneDaCodice = [comuni](const QString &cCodice) {
        return testoSeTrovato(comuni, QStringLiteral("CODICE"), cCodice, QStringLiteral("COMUNE"));
    };
    a.qualita = [qualita](const QString &cDescVoltura) {
        return testoSeTrovato(qualita, QStringLiteral("DESCVOLTURA"), cDescVoltura, QStringLiteral("DESCRIZIONE"));
    };
    const QString cSistema = ambiente.configurazione.cSystemPath;
    a.valoreCatastale = [cSistema](const QString &cCategoria, int nDivendo, double nRendita, int nDivore,
                            const QString &cDiritto, int nEta) {
        // A right that maps to no calculation type is worth 0 and the calculation is not called.
        const QString cTipo = DirittoValoreCatastale(cDiritto);
        return cTipo.isEmpty() ? 0.0
                               : CalcolaValoreCatastale(cSistema, cCategoria, nDivendo, nRendita, nDivore, cTipo, nEta);
    };
    const QString cFileSezioni = QDir(ambiente.configurazione.cSystemPath).filePath(QStringLiteral("SEZCT.CDS"));
    auto sezioni = std::make_shared<ClientDataSet>();
    auto lCaricate = std::make_shared<bool>(false);
    a.siglaSezione = [sezioni, lCaricate, cFileSezioni](const QString &cNome) {
        // The flag goes up before the file is touched, so a missing or unreadable file is tried
        // once; later calls fall through to the isActive test.
        if (!*lCaricate) {
            *lCaricate = true;
            if (QFileInfo::exists(cFileSezioni))
                sezioni->loadFromFile(cFileSezioni);
        }
        if (!sezioni->isActive() || !sezioni->findField(QStringLiteral("NOME")))
            return QString();
        return sezioni->locate(QStringLiteral("NOME"), {cNome})
            ? sezioni->fieldByName(QStringLiteral("SIGLA")).asString()
            : QString();
    };
    return a;
}
