/*
 * Values a property by its income: the annual net income divided by the capitalisation rate, then
 * corrected by adjustments, improvements and share. The class reacts to field changes on the
 * property record, writes the income value there and hands it to CatenaValutazione, which decides
 * whether it becomes the estimated total. The free functions serve the steps around it: the
 * outgoing items deducted from gross income, the ordinary rate worked out from typed texts, and
 * the captions that spell out the calculation.
 */
#include "capitalizzazionereddito.h"

#include "catenavalutazione.h"
#include "common/dataset_routines.h"
#include "common/numeri_date.h"
#include "finestravalutazione.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "tstimaredditonettoannualeform.h"

namespace {

QString importo(double valore)
{
    return FormattaNumero(valore, 2);
}

// What follows the first "€", without thousands separators, trimmed; empty without "€".
QString numeroDopoEuro(QString testo)
{
    // TestoEuroSaggio writes grouped numbers, so the grouping has to go before the number check:
    // with "." as separator, " € 12.000,00" gives "12000,00".
    testo.remove(FormatSettings::current().thousandSeparator);
    const qsizetype euro = testo.indexOf(u'€');
    return euro < 0 ? QString() : testo.mid(euro + 1).trimmed();
}

} // namespace

// Spells out the calculation without redoing it. Income 12000, rate 4, adjustments 5000 and share
// 1/2 read, in Italian format, "= ( € 12.000,00 / 4,00% - € 5.000,00 ) x 1 / 2". The brackets come
// with the share, which applies to the corrected value.
QString TestoCalcoloReddito(const ClientDataSet &ClientDataSetIMMOBILI)
{
    auto valore = [&](const char *nome) { return ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome)).asFloat(); };
    auto intero = [&](const char *nome) { return ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome)).asLargeInt(); };
    if (valore("VALORESTIMATORED") <= 0)
        return {};
    QString testo = QStringLiteral("€ ") + importo(valore("REDDITONETTOANNUALE")) + QStringLiteral(" / ")
        + importo(valore("SAGGIOCAPITALIZZAZIONE")) + u'%';
    if (valore("IMPORTOADEGUAMENTI") > 0)
        testo += QStringLiteral(" - € ") + importo(valore("IMPORTOADEGUAMENTI"));
    if (valore("IMPORTOMIGLIORAMENTI") > 0)
        testo += QStringLiteral(" + € ") + importo(valore("IMPORTOMIGLIORAMENTI"));
    const qint64 n = intero("QUOTASTIMATADIVENDO");
    const qint64 d = intero("QUOTASTIMATADIVORE");
    if (d > 0 && n != d)
        testo = QStringLiteral("( ") + testo + QStringLiteral(" ) x ") + QString::number(n) + QStringLiteral(" / ")
            + QString::number(d);
    return QStringLiteral("= ") + testo;
}

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// The descriptions are UTF-8, which is why they are read with fromUtf8.
const std::vector<SpesaSaggio> &SpeseSaggiPredefinite()
{
    static const std::vector<SpesaSaggio> spese = {
        {"Manutenzione straordinaria", 4, 6},
        {"Reintegrazione", 0.3, 0.8},
        {"Improduttività", 1, 3},
        {"Assicurazioni", 0.5, 0.9},
        {"Servizi generali", 0.1, 0.5},
        {"Amministrazione", 1.5, 2.5},
        {"IMU", 14, 21},
        {"IRPEF", 19, 21},
        {"IRPEG (individuale)", 23, 43},
        {"Altre imposte", 0.3, 0.7},
    };
    return spese;
}

// Does not look for items already there: a second call for the same property adds them again, so
// the caller must decide when they are needed.
void AggiungiSpeseSaggiPredefinite(ClientDataSet &ClientDataSetSPESESAGGI, qint64 nIdImmobile)
{
    ClientDataSet &spese = ClientDataSetSPESESAGGI;
    for (const SpesaSaggio &spesa : SpeseSaggiPredefinite()) {
        spese.append();
        spese.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        spese.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QString::fromUtf8(spesa.cDescrizione));
        spese.fieldByName(QStringLiteral("VALOREMIN")).setAsFloat(spesa.nValoreMin);
        spese.fieldByName(QStringLiteral("VALOREMAX")).setAsFloat(spesa.nValoreMax);
        spese.fieldByName(QStringLiteral("VALORE")).setAsFloat(0);
        spese.post();
    }
}

// Percentages are taken from the gross income, not from what is left after earlier items, so row
// order does not matter. With 12000 gross, items of 5 and 20 leave 12000 - 600 - 2400 = 9000 as
// percentages, and 11975 as amounts. The result can fall below 0, and the table's cursor ends past
// the last row.
double RedditoNettoDaSpese(double nRedditoLordo, bool lPercentuale, ClientDataSet &ClientDataSetSPESESAGGI)
{
    ClientDataSet &spese = ClientDataSetSPESESAGGI;
    PostSeInModifica(spese);
    double nNetto = nRedditoLordo;
    for (spese.first(); !spese.eof(); spese.next()) {
        const double nValore = spese.fieldByName(QStringLiteral("VALORE")).asFloat();
        nNetto -= lPercentuale ? nValore * nRedditoLordo / 100 : nValore;
    }
    return nNetto;
}

// Income "€ 12000" and value "€ 300000" give 12000 x 100 / 300000 = 4. Two numbers close the
// dialog even when one is 0; the result is then 0, which also keeps the division from a zero
// value.
EsitoSaggioOrdinario CalcolaSaggioOrdinario(const QString &cRedditoAnnuo, const QString &cValoreMercato)
{
    const QString reddito = numeroDopoEuro(cRedditoAnnuo);
    const QString valore = numeroDopoEuro(cValoreMercato);
    const bool lReddito = IsNumero(reddito, false);
    const bool lValore = IsNumero(valore, false);
    EsitoSaggioOrdinario esito;
    if (lReddito && lValore) {
        esito.lChiudi = true;
        const double nReddito = NumeroDaTestoTollerante(reddito);
        const double nValore = NumeroDaTestoTollerante(valore);
        if (nReddito > 0 && nValore > 0)
            esito.nResult = nReddito * 100 / nValore;
        return esito;
    }
    // At least one text failed here, so the last branch means the income alone.
    QString cosa;
    if (!lReddito && !lValore)
        cosa = QStringLiteral("il \"Reddito annuo\" e il \"Valore di mercato\"");
    else if (!lValore)
        cosa = QStringLiteral("il \"Valore di mercato\"");
    else
        cosa = QStringLiteral("il \"Reddito annuo\"");
    esito.cMessaggio = QStringLiteral("Non è stato inserito un valore di tipo numerico per ") + cosa;
    return esito;
}

// The "€" written here is the mark after which CalcolaSaggioOrdinario looks for the number.
QString TestoEuroSaggio(const QString &cTesto)
{
    return QStringLiteral(" € ") + FormattaNumero(NumeroDaTestoTollerante(cTesto), 2);
}

// The window and the chain are held by reference and must outlive this object.
CapitalizzazioneReddito::CapitalizzazioneReddito(
    const TabelleValutazione &tabelle, FinestraValutazione &finestra, CatenaValutazione &catena)
    : m_tabelle(tabelle)
    , m_finestra(finestra)
    , m_catena(catena)
{
}

// Income 12000 at 4 percent gives 300000; less 10000 of adjustments, plus 4000 of improvements and
// times 1/2, it becomes 147000. Sender serves just to reach the dataset, so CatenaValutazione can
// call this with a share or adjustment field too.
void CapitalizzazioneReddito::FieldREDDITONETTOANNUALEChange(Field &Sender)
{
    ClientDataSet &immobili = Sender.dataSet();
    auto f = [&](const char *nome) -> Field & { return immobili.fieldByName(QLatin1String(nome)); };
    InModifica(immobili);

    // A rate of 0 capitalises to nothing.
    Field &valore = f("VALORESTIMATORED");
    const double nSaggio = f("SAGGIOCAPITALIZZAZIONE").asFloat();
    valore.setAsFloat(nSaggio == 0 ? 0 : f("REDDITONETTOANNUALE").asFloat() / (nSaggio / 100));

    // Must come before the share is applied: it turns a divisor of 0 into 1/1, which the division
    // below relies on.
    m_catena.QuotaIntera(immobili);
    Field &dividendo = f("QUOTASTIMATADIVENDO");
    Field &divisore = f("QUOTASTIMATADIVORE");
    // A value of 0 is left alone, so adjustments cannot push it below 0. The multiplication comes
    // before the division because the share is made of integers, and 1 / 2 taken first would be 0.
    if (valore.asFloat() > 0)
        valore.setAsFloat(static_cast<long double>(valore.asFloat() - f("IMPORTOADEGUAMENTI").asFloat()
                              + f("IMPORTOMIGLIORAMENTI").asFloat())
            * dividendo.asLargeInt() / divisore.asLargeInt());

    m_catena.ValoreMetodoNelTotale(valore, MetodologiaSelezionata(m_tabelle.ClientDataSetDATI).lCapitalizzazione);
}

// At an income value of 0 or less the text is empty, which blanks the caption.
void CapitalizzazioneReddito::FieldVALORESTIMATOREDChange(Field &Sender)
{
    m_finestra.ImpostaDidascalia(ElementiValutazione::TestoValoreReddito, TestoCalcoloReddito(Sender.dataSet()));
}

// A result of 0 or less leaves the record untouched. Otherwise the final post also saves edits
// that were already open on the record.
void CapitalizzazioneReddito::cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick()
{
    const double nRisultato = StimaRedditoNetto(m_tabelle);
    if (nRisultato <= 0)
        return;
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    InModifica(immobili);
    immobili.fieldByName(QStringLiteral("REDDITONETTOANNUALE")).setAsFloat(nRisultato);
    immobili.post();
}
