/*
 * Builds the value summary of a valuation, as lots with their properties beneath or as the
 * properties of one lot, and derives a lot's final figures. Each property row carries the same
 * fixed set of columns, which are added up into lots and totals. The summaries read through cloned
 * cursors, so the caller's position, filter and range stay as they were. The occupancy reduction
 * instead reads the tables from the archive folder, so it sees what was saved there and not edits
 * still open in memory.
 */
#include "riepilogovalori.h"

#include "common/letturecampi.h"
#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"
#include "store/operazionipratica.h"
#include "store/tabellaperid.h"
#include "tabellevalutazione.h"

#include <QDir>

// The order is the column order of every summary row, and ValoriImmobile clears the OMI column by
// its position, 1; moving a name means changing that index too.
const std::array<const char *, kColonneRiepilogo> kCampiRiepilogo = {"VALORECATASTALETOT", "VALOREOMITOT",
    "VALORESTIMATORED", "VALORESTIMATOCOS", "VALOREMEDIOTOT", "VALORESTIMATOTOT", "VALORESTIMATOTOTROUND"};

namespace {

RigaRiepilogo rigaImmobile(const ClientDataSet &immobili, bool lValoriOMI)
{
    RigaRiepilogo r;
    r.cDescrizione = TestoUbicazione(immobili);
    r.nImmagine = immobili.fieldByName(QStringLiteral("TIPO")).asInteger() == 1 ? 2 : 18;
    r.nIdLotto = immobili.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt();
    // A non-zero id is what lets TotaliRiepilogo recognise a property row.
    r.nIdImmobile = immobili.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    r.valori = ValoriImmobile(immobili, lValoriOMI);
    return r;
}

void somma(ValoriRiepilogo &totale, const ValoriRiepilogo &valori)
{
    for (int i = 0; i < kColonneRiepilogo; ++i)
        totale[i] += valori[i];
}

// The property counts for the occupancy reduction: occupied by a tenant, usufructuary, spouse with the right of
// residence, free loan or promissory buyer.
bool occupato(ClientDataSet &possesso, qint64 nIdImmobile)
{
    // Needs an active index starting with IDIMMOBILE. The range stays set afterwards and is
    // replaced at the next call.
    possesso.setRange({nIdImmobile}, {nIdImmobile});
    for (possesso.first(); !possesso.eof(); possesso.next()) {
        const qint64 nQualita = possesso.fieldByName(QStringLiteral("QUALITA")).asLargeInt();
        if (possesso.fieldByName(QStringLiteral("STATO")).asLargeInt() == 1 && nQualita >= 2 && nQualita <= 6)
            return true;
    }
    return false;
}

} // namespace

// Falls back to "Lotto" when the table is closed or the id is unknown; a lot that exists with an
// empty description returns the empty text.
QString NomeLotto(ClientDataSet &lotti, qint64 nIdLotto)
{
    if (!lotti.isActive())
        return QStringLiteral("Lotto");
    ClientDataSet cursore;
    cursore.cloneCursor(lotti);
    // Filter and range are lifted on the clone, so a lot hidden in the caller's view is still
    // found.
    cursore.setFiltered(false);
    cursore.cancelRange();
    if (!cursore.locate(QStringLiteral("IDUNICO"), {nIdLotto}))
        return QStringLiteral("Lotto");
    return cursore.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
}

ValoriRiepilogo ValoriImmobile(const ClientDataSet &immobili, bool lValoriOMI)
{
    ValoriRiepilogo v {};
    for (int i = 0; i < kColonneRiepilogo; ++i)
        v[i] = NumeroOZero(immobili, kCampiRiepilogo[i]);
    if (!lValoriOMI)
        v[1] = 0;
    return v;
}

// A lot row is opened whenever the lot id changes, so a lot without properties does not appear.
QList<RigaRiepilogo> RiepilogoValori(ClientDataSet &immobili, ClientDataSet &lotti, bool lValoriOMI)
{
    QList<RigaRiepilogo> righe;
    if (!immobili.isActive())
        return righe;
    ClientDataSet cursore;
    cursore.cloneCursor(immobili);
    cursore.setFiltered(false);
    // Grouping compares only with the last lot added, so rows have to arrive sorted by lot;
    // otherwise one lot would appear several times.
    cursore.setIndexName(QStringLiteral("LottoIndex"));
    for (cursore.first(); !cursore.eof(); cursore.next()) {
        const qint64 nIdLotto = cursore.fieldByName(QStringLiteral("IDLOTTO")).asLargeInt();
        if (righe.isEmpty() || righe.last().nIdLotto != nIdLotto) {
            RigaRiepilogo lotto;
            lotto.cDescrizione = NomeLotto(lotti, nIdLotto);
            lotto.nIdLotto = nIdLotto;
            righe << lotto;
        }
        // Taken after the append, which may move the list's storage.
        RigaRiepilogo &lotto = righe.last();
        lotto.figli << rigaImmobile(cursore, lValoriOMI);
        somma(lotto.valori, lotto.figli.last().valori);
    }
    return righe;
}

// Returns property rows only, with no lot row above them; TotaliRiepilogo accepts this form as
// well.
QList<RigaRiepilogo> RiepilogoLotto(ClientDataSet &immobili, qint64 nIdLotto, bool lValoriOMI)
{
    QList<RigaRiepilogo> righe;
    if (!immobili.isActive())
        return righe;
    ClientDataSet cursore;
    cursore.cloneCursor(immobili);
    cursore.cancelRange();
    cursore.setFilter(QStringLiteral("IDLOTTO=%1").arg(nIdLotto));
    cursore.setFiltered(true);
    for (cursore.first(); !cursore.eof(); cursore.next())
        righe << rigaImmobile(cursore, lValoriOMI);
    return righe;
}

ValoriRiepilogo TotaliRiepilogo(const QList<RigaRiepilogo> &righe)
{
    ValoriRiepilogo totale {};
    for (const RigaRiepilogo &r : righe) {
        // Rows other than childless properties count through their children, never through their
        // own sums. A lot showing 150 over properties of 100 and 50 adds 150, not 300.
        if (r.figli.isEmpty() && r.nIdImmobile != 0)
            somma(totale, r.valori);
        else
            somma(totale, TotaliRiepilogo(r.figli));
    }
    return totale;
}

// The percentage applies to what is left after regularisation and occupancy. With a total of
// 100000, 5000 for each of those, 15%, 1000 of fees and 500 of cancellations, the reduction is
// 13500, the value 75000 and the minimum offer 56250. A total of zero or less skips the
// calculation.
ValoriLotto CalcolaValoriLotto(double nTotale, double nRegolarizzazione, double nOccupazione, double nPercRiduzione,
    double nOneriNotarili, double nCancellazioni, bool lOffertaMinima)
{
    ValoriLotto v;
    if (nTotale <= 0)
        return v;
    v.nRiduzione = (nTotale - nRegolarizzazione - nOccupazione) * nPercRiduzione / 100;
    v.nValore = nTotale - v.nRiduzione - nOneriNotarili - nCancellazioni - nRegolarizzazione - nOccupazione;
    v.nOffertaMinima = lOffertaMinima ? v.nValore * 75 / 100 : 0;
    return v;
}

// Leaves the row in edit state; posting is up to the caller.
void ScriviValoriLotto(ClientDataSet &lotti, LegamiCampi &legami, const ValoriLotto &valori)
{
    QList<Field *> campi;
    for (const char *nome : {"RIDUZIONEVALORE", "CANCELLAZIONETRASCRIZIONI", "ONERINOTARILI", "PERCRIDUZIONEVALORE",
             "PERCRIDUZIONEOCCUPAZIONE", "APPLICAOFFERTAMINIMA"})
        campi << &lotti.fieldByName(QLatin1String(nome));
    // Must live until the last assignment: RIDUZIONEVALORE is among the bound fields, and its
    // handler should not react to a value that was just calculated.
    GestoriStaccati staccati(legami, {campi[0], campi[1], campi[2], campi[3], campi[4], campi[5]});
    InModifica(lotti);
    lotti.fieldByName(QStringLiteral("RIDUZIONEVALORE")).setAsFloat(valori.nRiduzione);
    lotti.fieldByName(QStringLiteral("VALORESTIMATO")).setAsFloat(valori.nValore);
    lotti.fieldByName(QStringLiteral("VALOREOFFERTAMINIMA")).setAsFloat(valori.nOffertaMinima);
}

// Adds the percentage of each occupied property's value: at 10%, properties of 80000 and 120000
// give 8000 + 12000 = 20000.
double RiduzioneOccupazioneLotto(const QString &cArchivioPath, qint64 nIdLotto, double nPercentuale)
{
    ClientDataSet possesso;
    possesso.loadFromFile(QDir(cArchivioPath).filePath(QStringLiteral("STATOPOSSESSO.XML")));
    // Begins with IDIMMOBILE because occupato sets its range on the property id.
    possesso.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
    possesso.setIndexName(QStringLiteral("PrimaryIndex"));
    ClientDataSet immobili;
    ApriTabellaPerId(immobili, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    immobili.setFilter(QStringLiteral("IDLOTTO=%1").arg(nIdLotto));
    immobili.setFiltered(true);
    QStringList ordinati;
    ElencoImmobiliOrdinati(cArchivioPath, ordinati);
    double nRiduzione = 0;
    for (const QString &cId : std::as_const(ordinati)) {
        const qint64 nId = cId.toLongLong();
        // The ordered list is not limited to this lot; the filter makes the key search fail for
        // properties of other lots.
        if (!immobili.findKey({nId}) || !occupato(possesso, nId))
            continue;
        // The property's own flag decides whether its rounded or its plain estimate is reduced.
        const double nValore = immobili.fieldByName(QStringLiteral("VALORESTIMATOROUNDED")).asBoolean()
            ? NumeroOZero(immobili, "VALORESTIMATOTOTROUND")
            : NumeroOZero(immobili, "VALORESTIMATOTOT");
        nRiduzione += nValore * nPercentuale / 100;
    }
    return nRiduzione;
}
