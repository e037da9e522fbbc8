/*
 * Turns the state of an estimate into the sentence shown under a property's total, and checks
 * whether the system of estimation can be solved. TestoValoreStimatoTotale reads the methodology
 * from DATI and either spells out the direct comparison formula or measures how far the market
 * comparison strays from its reference values. For the second it takes the extremes of the
 * corrected prices, which both come from one filtered walk over the comparables. Field values are
 * read from the current row of IMMOBILI, so the caller must have placed that cursor beforehand.
 */
#include "testimca.h"

#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"

#include <functional>

namespace {

// Ends in "con " because both messages continue it with their own count of comparables.
const QString cTestoSistemaConN
    = QStringLiteral("Il calcolo dei prezzi marginali delle caratteristiche attraverso il sistema di stima, con ");

QString testoComparabiliRichiesti(int n)
{
    return cTestoSistemaConN + NumeroInLettere(n, false, false) + QStringLiteral(" comparabili, deve essere uguale a ")
        + NumeroInLettere(n - 1, false, false);
}

// The limits themselves are accepted: 5 and -5 pass, 5.01 does not. Callers pass values already
// rounded to two decimals, so 5.004 arrives as 5 and passes too.
bool fuoriLimiti(double d)
{
    return d < -5 || d > 5;
}

// Visits the corrected prices of the property's included comparables without moving the window's cursor.
void perOgniPrezzoCorretto(ClientDataSet *MCA, qint64 nIdImmobile, const std::function<void(double)> &f)
{
    if (!MCA || !MCA->isActive())
        return;
    ClientDataSet cursore;
    cursore.cloneCursor(*MCA);
    // Range and filter are dropped on the clone so that the tests in the loop alone decide which
    // rows count.
    cursore.cancelRange();
    cursore.setFiltered(false);
    for (cursore.first(); !cursore.eof(); cursore.next()) {
        if (cursore.fieldByName(QStringLiteral("IDIMMOBILE")).asLargeInt() != nIdImmobile
            || cursore.fieldByName(QStringLiteral("SUBJECT")).asInteger() == 1
            || !cursore.fieldByName(QStringLiteral("INCLUDI")).asBoolean())
            continue;
        f(cursore.fieldByName(QStringLiteral("PREZZOCORRETTO")).asFloat());
    }
}

QString importo(const ClientDataSet &IMMOBILI, const char *cCampo)
{
    return FormattaNumero(IMMOBILI.fieldByName(QLatin1String(cCampo)).asFloat(), 2);
}

QString testoConfrontoDiretto(const ClientDataSet &IMMOBILI)
{
    auto n = [&](const char *cCampo) { return IMMOBILI.fieldByName(QLatin1String(cCampo)).asFloat(); };
    if (IMMOBILI.fieldByName(QStringLiteral("VALOREUNISINGOLAPARTICELLA")).asBoolean())
        return QStringLiteral("Valore totale ricavato da stima a m² per singola particella");
    // Without a positive total there is no formula to explain, and the line stays empty.
    if (!(n("VALORESTIMATOTOT") > 0))
        return QString();
    QString t = QStringLiteral("€ ") + importo(IMMOBILI, "VALORESTIMATOUNI") + QStringLiteral(" x ")
        + importo(IMMOBILI, "COEFFGLOBALE") + QStringLiteral(" x m² ") + importo(IMMOBILI, "SUPCOMM");
    if (n("IMPORTOADEGUAMENTI") > 0)
        t += QStringLiteral(" - € ") + importo(IMMOBILI, "IMPORTOADEGUAMENTI");
    if (n("IMPORTOMIGLIORAMENTI") > 0)
        t += QStringLiteral(" + € ") + importo(IMMOBILI, "IMPORTOMIGLIORAMENTI");
    const int nDividendo = IMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO")).asInteger();
    const int nDivisore = IMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVORE")).asInteger();
    // The share is shown only when it changes the amount: 1/1 is left out, 1/2 wraps the formula
    // as "( ... ) x 1 / 2". The division is done in double because integers would turn 3/2 into 1
    // and hide that share; the test on the divisor comes first to avoid dividing by zero.
    if (nDivisore > 0 && double(nDividendo) / double(nDivisore) != 1)
        t = QStringLiteral("( ") + t + QStringLiteral(" ) x ") + QString::number(nDividendo) + QStringLiteral(" / ")
            + QString::number(nDivisore);
    return QStringLiteral("= ") + t;
}

} // namespace

double PrezzoCorrettoMassimo(ClientDataSet *MCA, qint64 nIdImmobile)
{
    double nMassimo = 0;
    perOgniPrezzoCorretto(MCA, nIdImmobile, [&](double p) { nMassimo = std::max(nMassimo, p); });
    return nMassimo;
}

double PrezzoCorrettoMinimo(ClientDataSet *MCA, qint64 nIdImmobile)
{
    // Here 0 means "no price yet", so the first price is taken whatever its size; starting from 0
    // with a plain minimum would never rise above it.
    double nMinimo = 0;
    perOgniPrezzoCorretto(MCA, nIdImmobile, [&](double p) {
        if (nMinimo == 0 || p < nMinimo)
            nMinimo = p;
    });
    return nMinimo;
}

TestoValoreStimato TestoValoreStimatoTotale(
    const ClientDataSet &IMMOBILI, const ClientDataSet &DATI, ClientDataSet *MCA, const StatoMCA &stato)
{
    TestoValoreStimato risultato;
    const QString cMetodi = BinarioDaIntero(DATI.fieldByName(QStringLiteral("METODOLOGIA")).asInteger(), 5);
    // The digits are read from the right: the last one selects the direct comparison, the one
    // before it the market comparison. If both are set, the direct comparison wins because it
    // returns first.
    const bool lConfrontoDiretto = cMetodi.endsWith(u'1');
    const bool lMarketComparison = cMetodi.size() >= 2 && cMetodi.at(cMetodi.size() - 2) == u'1';
    if (lConfrontoDiretto) {
        risultato.cTesto = testoConfrontoDiretto(IMMOBILI);
        return risultato;
    }
    const double nMonoparametrico = IMMOBILI.fieldByName(QStringLiteral("VALOREMONOPARAMETRICO")).asFloat();
    if (!lMarketComparison || !(nMonoparametrico > 0))
        return risultato;
    // With the comparables closed or absent this message is skipped and the divergence below is
    // still worked out.
    if (!stato.lSistemaDiStimaApplicabile && MCA && MCA->isActive()) {
        risultato.cTesto = u' ' + testoComparabiliRichiesti(stato.nComparabiliAttivi);
        return risultato;
    }
    if (stato.lErroreNelSistemaDiStima) {
        risultato.cTesto = QStringLiteral(" Sistema di stima non risolvibile. Rivedere l'insieme delle "
                                          "caratteristiche e/o dei comparabili");
        return risultato;
    }
    const QString cModo = IMMOBILI.fieldByName(QStringLiteral("MODALITAVERIFICAMCA")).asString();
    const double nTotale = IMMOBILI.fieldByName(QStringLiteral("VALORESTIMATOTOT")).asFloat();
    // Signed percentage on the single-parameter value, which is known to be positive here: a total
    // of 105000 against 100000 gives 5, and 95000 gives -5.
    const double D1 = Arrotonda((nTotale - nMonoparametrico) * 100 / nMonoparametrico, 2);
    QString &t = risultato.cTesto;
    if (cModo == QLatin1String("0") || cModo == QLatin1String("1"))
        t = QStringLiteral("Divergenza con stima monoparametrica ") + FormattaGenerale(D1)
            + (fuoriLimiti(D1) ? QString() : QStringLiteral("%"));
    const qint64 nId = IMMOBILI.fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
    const double nMinimo = PrezzoCorrettoMinimo(MCA, nId);
    double D2 = 0;
    // Also guards the division. With no usable price the spread stays 0, which lies within the
    // limits. Prices from 2000 to 2090 give 4.5.
    if (nMinimo > 0) {
        D2 = Arrotonda((PrezzoCorrettoMassimo(MCA, nId) - nMinimo) / nMinimo * 100, 2);
        const QString cSpread = QStringLiteral("Divergenza percentuale assoluta ") + FormattaNumero(D2, 2) + u'%';
        if (cModo == QLatin1String("0"))
            t += QStringLiteral(" | ") + cSpread;
        else if (cModo == QLatin1String("2"))
            t = cSpread;
    }
    // The mode picks the divergences that count: "0" both, "1" the single-parameter one, "2" the
    // spread. Another mode leaves the text empty and raises no warning.
    bool lNonValida = false;
    if (cModo == QLatin1String("0"))
        lNonValida = fuoriLimiti(D1) || fuoriLimiti(D2);
    else if (cModo == QLatin1String("1"))
        lNonValida = fuoriLimiti(D1);
    else if (cModo == QLatin1String("2"))
        lNonValida = fuoriLimiti(D2);
    if (lNonValida) {
        risultato.lAvviso = true;
        t = QStringLiteral("Stima non valida % fuori dai limiti consentiti (+/- 5%). ") + t;
    }
    return risultato;
}

bool VerificaSistemaDiStima(const ClientDataSet &IMMOBILI, int n)
{
    int c = 0;
    for (const CaratteristicaMCA &caratteristica : CaratteristicheMCA()) {
        if (IMMOBILI.fieldByName(QLatin1String(caratteristica.cCampoTipo)).asString() == QLatin1String("2"))
            ++c;
    }
    // Each characteristic of type "2" is an unknown and one more comparable is needed than
    // unknowns, so three of them require exactly four comparables. With none there is nothing to
    // solve and any n is accepted.
    if (c == 0 || n == c + 1)
        return true;
    // A single comparable has its own wording, since the general sentence would ask for n - 1,
    // that is zero, characteristics.
    if (n == 1)
        MessaggioInformazione(cTestoSistemaConN + QStringLiteral("un solo comparabile, non è risolvibile"));
    else
        MessaggioInformazione(testoComparabiliRichiesti(n));
    return false;
}
