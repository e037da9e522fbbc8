/*
 * Computes a property's capitalisation rate, in percent, either by a formula over the inputs of
 * the current record or as the sum of a table of adjustments. The formulas only read their record
 * and keep no state. The adjustments live in a dataset owned by the caller, which is loaded and
 * ranged on one property, filled with the default rows on request, summed over that range and
 * saved whole. Loading comes first, since it provides the fields that the default rows write to
 * and the range that the sum runs over.
 */
#include "saggiocapitalizzazione.h"

#include "common/dataset_routines.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "common/testicampo.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

const QString cFileAggiustamenti = QStringLiteral("AGGIUSTAMENTISAGGI.XML");

} // namespace

double CostanteMutuo(double nSaggioPercentuale, qint64 nAnni)
{
    // A zero rate would make the denominator below 1 - 1 = 0, so it is turned away here with the
    // negative ones.
    if (nSaggioPercentuale <= 0 || nAnni < 1)
        return 0;
    const double i = nSaggioPercentuale / 100;
    // The yearly instalment for each unit of loan: 5 percent over 20 years gives 0.05 / (1 -
    // 0.3769), about 0.0802.
    return i / (1 - std::pow(1 + i, -double(nAnni)));
}

double SaggioCapitalizzazione(int nModo, const ClientDataSet &imm, double nPrecedente)
{
    const double P = NumeroRichiesto(imm, "PREZZORIF");
    const double M = NumeroRichiesto(imm, "IMPORTOMUTUORIF");
    const double R = NumeroRichiesto(imm, "REDDITORIF");
    switch (nModo) {
    case SaggioMortgageEquity:
    case SaggioDebtCoverage: {
        const double m = P > 0 ? M / P : 0;
        const double RM = CostanteMutuo(
            NumeroRichiesto(imm, "SAGGIOMUTUORIF"), imm.fieldByName(QStringLiteral("ANNIMUTUORIF")).asLargeInt());
        // Yearly cost of the loan: 100000 at a constant of 0.0802 is 8020.
        const double DS = M * RM;
        if (nModo == SaggioDebtCoverage) {
            const double DCR = DS > 0 ? R / DS : 0;
            // With P and DS positive the product reduces to R / P: price 200000, loan 100000 and
            // income 12000 give 0.5 * 0.0802 * 1.496 * 100, about 6 percent. Without a loan DS is
            // 0, and so is the rate.
            return m * RM * DCR * 100;
        }
        const double f = R > 0 ? DS / R : 0;
        // Return on the part of the price not lent, equal to (R - DS) / (P - M): with the same
        // figures (12000 - 8020) / 100000 = 0.0398. The guard keeps zero out of both divisors, so
        // a loan that reaches the price leaves Re at 0.
        const double Re = f > 0 && 1 - m > 0 ? (1 - f) / (1 - m) * (m / f) * RM : 0;
        // Mean of the two returns weighted by their share of the price: 0.5 * 0.0802 + 0.5 *
        // 0.0398 = 0.06, that is 6 percent.
        return (m * RM + (1 - m) * Re) * 100;
    }
    case SaggioTerrenoFabbricato: {
        const double c = NumeroRichiesto(imm, "RAPPORTOTERRENORIF");
        const double VT = c * P;
        const double VB = (1 - c) * P;
        // A yearly charge on the building's value alone. It is taken off the income before the
        // split and given back to the building in rB.
        const double Q = NumeroRichiesto(imm, "PERCAMMRIF") * VB / 100;
        const double RT = (R - Q) * c;
        const double RB = (R - Q) * (1 - c);
        const double rT = VT > 0 ? RT / VT : 0;
        const double rB = VB > 0 ? (RB + Q) / VB : 0;
        // With c 0.2, P 200000, R 12000 and a charge of 2 percent, Q is 3200, rT is 1760 / 40000 =
        // 0.044 and rB is (7040 + 3200) / 160000 = 0.064, so the rate is 6 percent.
        return (c * rT + (1 - c) * rB) * 100;
    }
    case SaggioComparabili: {
        const double Sg = NumeroRichiesto(imm, "SUPCOMMCOMPG");
        const double Sh = NumeroRichiesto(imm, "SUPCOMMCOMPH");
        const double Ph = NumeroRichiesto(imm, "PREZZIMERCATOCOMPH");
        // Each of these ends up as a divisor. An income of 6000 over an area of 100, against a
        // price of 150000 over 100, gives 60 / 1500 * 100 = 4 percent.
        if (Sg > 0 && Sh > 0 && Ph / Sh > 0)
            return (NumeroRichiesto(imm, "REDDITIANNUICOMPG") / Sg) / (Ph / Sh) * 100;
        return nPrecedente;
    }
    default:
        return nPrecedente;
    }
}

QString TitoloRicercaSaggio(int nModo)
{
    switch (nModo) {
    case SaggioAggiustamenti:
        return QStringLiteral("Capitalizzazione diretta - Ricerca del saggio tramite caratteristiche +/-");
    case SaggioMortgageEquity:
        return QStringLiteral(
            "Capitalizzazione diretta - Ricerca del saggio tramite \"Mortgage and equity components\"");
    case SaggioDebtCoverage:
        return QStringLiteral("Capitalizzazione diretta - Ricerca del saggio tramite \"Debt coverage ratio\"");
    case SaggioTerrenoFabbricato:
        return QStringLiteral("Capitalizzazione diretta - Ricerca del saggio tramite \"Land and building components\"");
    case SaggioComparabili:
        return QStringLiteral("Capitalizzazione diretta - Ricerca del saggio tramite dati di mercato (comparabili)");
    default:
        return {};
    }
}

const std::vector<AggiustamentoSaggio> &AggiustamentiSaggiPredefiniti()
{
    // Built once, at the first call, so the returned reference stays valid for later callers. The
    // first row carries the base rate, hence the untouched defaults add up to 3.5.
    static const std::vector<AggiustamentoSaggio> righe = {
        {"Saggio ordinario medio (centro di grandi dimensioni 0,50%-4,50% | centro di medie dimensioni 1,50%-5,50% | "
         "centro di limitate dimensioni 2,00%-6,00%)",
            0.5, 6, 3.5},
        {"Centralità dell'ubicazione dell'immobile rispetto al centro urbano. Livello dei collegamenti e del servizio "
         "dei trasporti",
            -0.22, 0.22, 0},
        {"Presenza di attrezzature collettive (scuole, mercati, edifici pubblici, ecc.) a distanza pedonale", -0.28,
            0.28, 0},
        {"Qualificazione dell'ambiente esterno. Idoneità insediativa. Previsioni di peggioramenti o miglioramenti "
         "ambientali",
            -0.18, 0.18, 0},
        {"Livello di inquinamento ambientale. Presenza di verde pubblico o privato", -0.8, 0.8, 0},
        {"Disponibilità di spazi pubblici o privati utilizzabili a parcheggio", -0.6, 0.6, 0},
        {"Caratteristiche di panoramicità", -0.36, 0.36, 0},
        {"Caratteristiche di prospicenza e di luminosità", -0.2, 0.2, 0},
        {"Quota rispetto al piano stradale", -0.08, 0.08, 0},
        {"Dimensioni subordinarie o superordinarie degli spazi coperti o scoperti", -0.06, 0.06, 0},
        {"Grado di rifinitura interna ed esterna. Livello tecnologico e di efficienza dei servizi", -0.16, 0.16, 0},
        {"Necessità di manutenzione ordinaria e straordinaria. Sicurezza delle situazioni strutturali", -0.12, 0.12, 0},
        {"Età dell'edificio", -0.1, 0.1, 0},
        {"Possibilità di dilazioni nei pagamenti", -0.06, 0.06, 0},
        {"Suscettibilità di trasformazioni, adattamenti e modifiche di destinazione", -0.04, 0.04, 0},
    };
    return righe;
}

void AggiungiAggiustamentiSaggiPredefiniti(ClientDataSet &t, qint64 nIdImmobile)
{
    // Meant for a property that has no rows yet: existing ones are not looked for, and a second
    // set would double the sum.
    for (const AggiustamentoSaggio &a : AggiustamentiSaggiPredefiniti()) {
        t.append();
        t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        // The descriptions contain accented letters and must be decoded as UTF-8.
        t.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(a.cDescrizione));
        t.fieldByName(QStringLiteral("VALOREMIN")).setAsFloat(a.nValoreMin);
        t.fieldByName(QStringLiteral("VALOREMAX")).setAsFloat(a.nValoreMax);
        t.fieldByName(QStringLiteral("VALORE")).setAsFloat(a.nValore);
        t.post();
    }
}

bool AggiustamentoAmmesso(double nValoreMin, double nValoreMax, double nValore)
{
    // With bounds -0.22 and 0.22, a value of 0.21 passes and 0.22 does not.
    return nValore > nValoreMin && nValore < nValoreMax;
}

double SaggioDaAggiustamenti(ClientDataSet &t)
{
    if (!t.isActive())
        return 0;
    double somma = 0;
    for (int i = 0; i < t.recordCount(); ++i) {
        // Must stay a named object: it has to last until the read below, which takes the value
        // from row i.
        ClientDataSet::Peek riga(t, i);
        somma += NumeroRichiesto(t, "VALORE");
    }
    return somma;
}

QString TestoSaggioAggiustamenti(double nSomma)
{
    return FormattaNumero(nSomma < 0 ? 0 : nSomma, 2) + QStringLiteral(" %");
}

void CaricaAggiustamentiSaggi(ClientDataSet &t, const QString &cArchivioPath, qint64 nIdImmobile)
{
    const QString cFile = QDir(cArchivioPath).filePath(cFileAggiustamenti);
    // The empty path is tested first because QDir would take it as the current directory and look
    // for the file there.
    if (!cArchivioPath.isEmpty() && QFileInfo::exists(cFile)) {
        t.loadFromFile(cFile);
    } else {
        t.close();
        t.clearFields();
        defineFields(t, layoutOf(DocTable::AGGIUSTAMENTISAGGI), TableLayout::Form::Loaded);
        t.createDataSet();
    }
    // IDIMMOBILE leads the key because the range set below gives a value for that field alone.
    // IDUNICO tells apart the rows of one property.
    t.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;IDUNICO"),
        IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    t.setIndexName(QStringLiteral("PrimaryIndex"));
    t.setLogChanges(false);
    for (const char *campo : {"VALOREMIN", "VALOREMAX", "VALORE"})
        t.fieldByName(QLatin1String(campo)).setOnGetText(TestoCampoPercentuale);
    t.setRange({nIdImmobile}, {nIdImmobile});
}

void SalvaAggiustamentiSaggi(ClientDataSet &t, const QString &cArchivioPath)
{
    if (cArchivioPath.isEmpty())
        return;
    // An edit still open is posted first, so that it reaches the file.
    PostSeInModifica(t);
    ClientDataSet tutte;
    // The range is lifted on a clone, so the rows of the other properties are saved too while t
    // stays on its own.
    tutte.cloneCursor(t);
    tutte.cancelRange();
    tutte.saveToFile(QDir(cArchivioPath).filePath(cFileAggiustamenti), PacketFormat::XmlUtf8);
}
