/*
 * Works out the surfaces of the market comparison's secondary groups and stores the choices made
 * for them. A group is a text of descriptions, one per line, which is turned into a set of
 * normalised names whenever something is matched against it. Candidates are gathered from the
 * property's rows and the comparables' surface texts, the ticked ones are composed into a group,
 * and the group's surface is then written to each comparables row. The reading functions walk
 * cloned cursors, so the callers' current records stay where they are.
 */
#include "superficisecondarie.h"

#include "calcoliprezzomca.h"
#include "common/dataset_routines.h"
#include "common/formule.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"

#include <QSet>

namespace {

const QString RigaFine = QStringLiteral("\r\n");

// Descriptions are compared through this form, so "Balcone " and "BALCONE" are the same surface.
// Both sides of a comparison must pass through it.
QString chiave(const QString &cTesto)
{
    return cTesto.trimmed().toUpper();
}

QSet<QString> nomiGruppo(const QString &cGruppo)
{
    QSet<QString> nomi;
    // Blank lines are left out, so an empty group matches nothing and a row without a description
    // belongs to no group.
    for (const QString &riga : chiave(cGruppo).split(RigaFine))
        if (!riga.trimmed().isEmpty())
            nomi.insert(riga.trimmed());
    return nomi;
}

} // namespace

double SuperficieGruppo(
    const QString &cGruppo, qint64 nIdComparabile, ClientDataSet &SUPERFICI, qint64 nIdImmobile, ClientDataSet &MCA)
{
    const QSet<QString> nomi = nomiGruppo(cGruppo);
    double somma = 0;
    if (nIdComparabile < 1) {
        ClientDataSet superfici;
        superfici.cloneCursor(SUPERFICI);
        // The range is dropped on the clone so that nIdImmobile need not be the focused property;
        // the test on IDIMMOBILE in the loop takes its place.
        superfici.cancelRange();
        for (superfici.first(); !superfici.eof(); superfici.next())
            if (superfici.fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt() == nIdImmobile
                && nomi.contains(chiave(TestoRichiesto(superfici, "DESCRIZIONE"))))
                somma += NumeroRichiesto(superfici, "SUPLORDA");
        return somma;
    }
    ClientDataSet comparabili;
    comparabili.cloneCursor(MCA);
    comparabili.cancelRange();
    if (!comparabili.locate(QStringLiteral("IDUNICO"), {nIdComparabile}))
        return 0;
    for (const QString &riga : TestoRichiesto(comparabili, "FORMULASUPERFICIE").split(RigaFine)) {
        const QStringList celle = riga.split(u'\t');
        // A line holds description, surface expression and percentage separated by TAB. "Balcone",
        // "3*4", "30" adds 12 to a group containing Balcone: the percentage is not applied. Lines
        // without a second cell are skipped.
        if (celle.size() < 2 || !nomi.contains(chiave(celle.at(0))))
            continue;
        const RisultatoFormula r = CalcolaEspressione(celle.at(1));
        // An expression that fails adds nothing, and the other lines still count.
        if (!r.lErrore)
            somma += r.nValore;
    }
    return somma;
}

QString CandidatoSuperficie::testo() const
{
    return cDescrizione + QStringLiteral(" [") + FormattaNumero(nPercentuale, 2) + QStringLiteral("%]");
}

QList<CandidatoSuperficie> CandidatiSuperfici(ClientDataSet &SUPERFICI, ClientDataSet &MCA)
{
    QList<CandidatoSuperficie> candidati;
    QSet<QString> visti;
    const auto aggiungi = [&](const QString &cDescrizione, double nPercentuale) {
        const QString descrizione = cDescrizione.trimmed();
        // The first spelling and percentage are kept: "Balcone" at 30 followed by "BALCONE" at 50
        // leaves only the first.
        if (visti.contains(chiave(descrizione)))
            return;
        visti.insert(chiave(descrizione));
        candidati << CandidatoSuperficie {descrizione, nPercentuale};
    };
    ClientDataSet superfici;
    superfici.cloneCursor(SUPERFICI);
    // Rows at 100 are filtered out before they are marked as seen, so the same description at
    // another percentage in a comparable can still be offered.
    for (superfici.first(); !superfici.eof(); superfici.next())
        if (NumeroRichiesto(superfici, "COEFFICIENTE") != 100)
            aggiungi(TestoRichiesto(superfici, "DESCRIZIONE"), NumeroRichiesto(superfici, "COEFFICIENTE"));
    ClientDataSet comparabili;
    comparabili.cloneCursor(MCA);
    for (comparabili.first(); !comparabili.eof(); comparabili.next()) {
        // The subject's surfaces were already taken from SUPERFICI above.
        if (comparabili.fieldByName(QStringLiteral("SUBJECT")).asLargeInt() != 0)
            continue;
        const QString formula = TestoRichiesto(comparabili, "FORMULASUPERFICIE");
        if (formula.isEmpty())
            continue;
        for (const QString &riga : formula.split(RigaFine)) {
            const QStringList celle = riga.split(u'\t');
            if (celle.size() <= 2)
                continue;
            const double percentuale = NumeroDaTestoTollerante(celle.at(2));
            if (percentuale != 100)
                aggiungi(celle.at(0), percentuale);
        }
    }
    return candidati;
}

bool InGruppo(const QString &cGruppo, const QString &cDescrizione)
{
    return nomiGruppo(cGruppo).contains(chiave(cDescrizione));
}

SceltaGruppo ComponiGruppo(const QList<CandidatoSuperficie> &spuntati)
{
    SceltaGruppo s;
    QStringList descrizioni;
    double percentuale = 0;
    for (const CandidatoSuperficie &c : spuntati) {
        descrizioni << c.cDescrizione;
        if (c.nPercentuale != percentuale) {
            if (percentuale <= 0)
                percentuale = c.nPercentuale;
            else
                s.lMisto = true;
        }
    }
    s.cGruppo = descrizioni.join(RigaFine);
    // Two candidates at 30 give 30; one at 30 and one at 50 have no common percentage and give 0.
    s.nRapportoMercantile = s.lMisto ? 0 : percentuale;
    if (spuntati.size() == 1)
        s.cDescrizione = spuntati.first().cDescrizione;
    return s;
}

// nGruppo counts from 0 in the order of SuffissiGruppiSuperfici, so 0 is the first secondary group
// and 5 the external area.
QString DidascaliaGruppo(int nGruppo)
{
    return nGruppo < 5 ? QStringLiteral("%1ª superficie secondaria:").arg(nGruppo + 1)
                       : QStringLiteral("Superficie esterna:");
}

QString ScriviGruppiSuperfici(ClientDataSet &IMMOBILI, const std::array<ImpostazioneGruppo, 6> &gruppi)
{
    InModifica(IMMOBILI);
    QStringList mancanti;
    bool lUnoAttivo = false;
    for (int g = 0; g < 6; ++g) {
        const QString &s = SuffissiGruppiSuperfici[size_t(g)];
        const ImpostazioneGruppo &i = gruppi[size_t(g)];
        Field &tipo = IMMOBILI.fieldByName(QStringLiteral("TIPOCALCOLOSUP") + s);
        if (!i.lAttivo) {
            // Only the type is written for an inactive group; its label stays in the record.
            tipo.setAsString(CodiceCalcoloPrezzoMCA(CalcoloPrezzoMCA::Escluso));
            continue;
        }
        // Set before the label is checked, so a ticked group without a label still turns
        // DIFFERENZIASUPERFICI on, although its own label and type are left untouched.
        lUnoAttivo = true;
        if (i.cEtichetta.trimmed().isEmpty()) {
            // The external area's item has no caption of its own.
            mancanti << QStringLiteral("- ") + (g < 5 ? DidascaliaGruppo(g) : QString());
            continue;
        }
        IMMOBILI.fieldByName(QStringLiteral("ETICHETTASUP") + s).setAsString(i.cEtichetta);
        tipo.setAsString(
            CodiceCalcoloPrezzoMCA(g < 5 ? CalcoloPrezzoMCA::PercentualeMedioMinimo : CalcoloPrezzoMCA::Prezzo));
    }
    IMMOBILI.fieldByName(QStringLiteral("DIFFERENZIASUPERFICI")).setAsBoolean(lUnoAttivo);
    // The record is posted even when labels are missing; the returned lines only report them.
    IMMOBILI.post();
    return mancanti.join(RigaFine);
}

void AssegnaGruppoComparabili(ClientDataSet &MCA, const QString &cSuffisso, const QString &cGruppo,
    double nRapportoMercantile, const std::function<double(const QString &, qint64)> &superficie)
{
    // A pending edit is posted before the position is marked and the walk moves off the row.
    PostSeInModifica(MCA);
    const auto segno = MCA.bookmark();
    DisableControlsGuard fermi(MCA);
    for (MCA.first(); !MCA.eof(); MCA.next()) {
        const bool lSubject = MCA.fieldByName(QStringLiteral("SUBJECT")).asLargeInt() != 0;
        MCA.edit();
        // The callback runs while this row is in edit state, so it must not move MCA itself.
        // SuperficieGruppo meets this by searching a clone.
        MCA.fieldByName(QStringLiteral("SUP") + cSuffisso)
            .setAsFloat(superficie(cGruppo, lSubject ? 0 : MCA.fieldByName(QStringLiteral("IDUNICO")).asLargeInt()));
        Field &percentuale = MCA.fieldByName(QStringLiteral("PERCENTUALESUP") + cSuffisso);
        // A percentage already entered is kept: with 30 proposed, a comparable at 0 gets 30 and
        // one at 25 stays at 25. The subject gets only the surface.
        if (!lSubject && percentuale.asFloat() == 0)
            percentuale.setAsFloat(nRapportoMercantile);
        MCA.post();
    }
    if (MCA.bookmarkValid(segno))
        MCA.gotoBookmark(segno);
}
