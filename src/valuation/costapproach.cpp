/*
 * Carries a property's costs through to its cost value. A change to a cost component runs one
 * chain on the record: cost sum, area value, new value, then the final value after depreciation or
 * missing works, multiplied by the share. The developer's profit comes from rows in the working
 * folder, one per base, which are reloaded, updated and saved whenever a base changes. Handlers
 * and buttons share the current IMMOBILI record, and each step reads back the fields the previous
 * one wrote, so the order of the writes matters. Window captions and visibility follow the
 * calculation kind and the area mode.
 */
#include "costapproach.h"

#include "catenavalutazione.h"
#include "common/numeri_date.h"
#include "componenticostapproach.h"
#include "finestravalutazione.h"
#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"
#include "tcostapproachform.h"

#include <algorithm>
#include <cmath>

namespace {

const QString cValoreArea = QStringLiteral("Valore dell'area");
const QString cValoreAttuale = QStringLiteral("Valore attuale del bene");

QString importo(double valore)
{
    return FormattaNumero(valore, 2);
}

// The share part of a calculation text, when the share is not the whole.
QString conQuota(const QString &testo, bool lParentesi, qint64 n, qint64 d)
{
    if (d <= 0 || n == d)
        return testo;
    const QString quota = QStringLiteral(" x ") + QString::number(n) + QStringLiteral(" / ") + QString::number(d);
    return lParentesi ? QStringLiteral("( ") + testo + QStringLiteral(" )") + quota : testo + quota;
}

// Steps of a developer-profit row on a table restricted to the property's profit rows: the row of the
// description (or of the other name of the area base, renamed) edited, or a new one; its base and amount.
void aggiornaRigaUtile(
    ClientDataSet &righe, qint64 nIdImmobile, const QString &cDescrizione, qint64 nOrdine, double nValore)
{
    const QString descrizione = QStringLiteral("DESCRIZIONE");
    // The exact description is tried first, so when rows of both area names exist the one of the
    // current calculation kind is edited. Renaming the other one, instead of adding a row, keeps
    // the percentage already entered in its INCIDENZA.
    if (righe.locate(descrizione, {cDescrizione})) {
        righe.edit();
    } else if ((cDescrizione == cValoreArea && righe.locate(descrizione, {cValoreAttuale}))
        || (cDescrizione == cValoreAttuale && righe.locate(descrizione, {cValoreArea}))) {
        righe.edit();
        righe.fieldByName(descrizione).setAsString(cDescrizione);
    } else {
        righe.append();
        righe.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIdImmobile);
        righe.fieldByName(QStringLiteral("TIPO")).setAsInteger(ListaUtilePromotore);
        righe.fieldByName(QStringLiteral("ORDINE")).setAsInteger(nOrdine);
        righe.fieldByName(descrizione).setAsString(cDescrizione);
    }
    Field &costo = righe.fieldByName(QStringLiteral("COSTO"));
    costo.setAsFloat(nValore);
    // INCIDENZA is a percentage and is only read here: a base of 50000 at 10 gives a PARZIALE of
    // 5000. The amount has to be refreshed with the base, because the profit total is the sum of
    // the PARZIALE fields.
    righe.fieldByName(QStringLiteral("PARZIALE"))
        .setAsFloat(costo.asFloat() * righe.fieldByName(QStringLiteral("INCIDENZA")).asFloat() / 100);
    righe.post();
}

// Field of the component editor with a tag.
const char *campoComponente(int nTag)
{
    switch (nTag) {
    case ListaCostoCostruzione:
        return "COSTOCOSTRUZIONETOT";
    case ListaSpeseTecniche:
        return "CA_SPESETECNICHE";
    case ListaOneri:
        return "CA_ONERI";
    case ListaUtilePromotore:
        return "CA_UTILEPROMOTORE";
    case ListaDeprezzamentoLineare:
        return "CA_DEPREZZAMENTO";
    case ListaRicavi:
        return "CA_UTILI";
    default:
        return nullptr;
    }
}

// The depreciation list of a kind (CA_TIPODEPREZZAMENTO 0..2); none for an unknown kind.
std::optional<int> listaDeprezzamento(qint64 nTipo)
{
    if (nTipo < 0 || nTipo > 2)
        return std::nullopt;
    // Relies on the three depreciation list types being consecutive and in the order of the stored
    // kinds: kind 2 is the linear list plus 2.
    return ListaDeprezzamentoLineare + int(nTipo);
}

} // namespace

// The modes differ in what the percentage is taken of. With a cost sum of 100000, 20 % for the
// area and 10 % profit, p is 0.2 and u is 1.1; mode 1 gives 20000.
std::optional<double> ValoreAreaCostApproach(
    int nModalita, double nSommaCosto, double nPercArea, double nPercUtile, double nSuperficie, double nUnitario)
{
    const double p = nPercArea / 100;
    const double u = 1 + nPercUtile / 100;
    switch (nModalita) {
    case 0:
        return nSuperficie * nUnitario;
    case 1:
        return nSommaCosto * p;
    // The area is p of a total that contains the area itself: A = p * (S * u + A), solved for A.
    // The example gives 22000 / 0.8 = 27500, which is 20 % of 110000 + 27500. At p = 100 % there
    // is no solution, hence the 0.
    case 2: {
        const double divisore = 1 - p;
        return divisore <= 0 ? 0 : nSommaCosto * p * u / divisore;
    }
    // Here the profit is also applied to the area: A = p * u * (S + A), so the divisor becomes 1 -
    // p * u. The example gives 22000 / 0.78, about 28205.13. The divisor can reach 0 with p still
    // below 100 %.
    case 3: {
        const double divisore = 1 - p * u;
        return divisore <= 0 ? 0 : nSommaCosto * p * u / divisore;
    }
    default:
        return std::nullopt;
    }
}

QString TestoCalcoloCostApproach(const ClientDataSet &ClientDataSetIMMOBILI)
{
    auto valore = [&](const char *nome) { return ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome)).asFloat(); };
    auto intero = [&](const char *nome) { return ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome)).asLargeInt(); };
    const qint64 n = intero("QUOTASTIMATADIVENDO");
    const qint64 d = intero("QUOTASTIMATADIVORE");
    QString testo;
    if (intero("CA_TIPOCALCOLO") == CalcoloRicostruzione) {
        const double nDeprezzamento = valore("CA_DEPREZZAMENTO");
        testo = QStringLiteral("€ ") + importo(valore("CA_VALORENUOVO"));
        // A negative depreciation raises the value, so it is shown as an addition of its absolute
        // amount instead of a double minus.
        if (nDeprezzamento < 0)
            testo += QStringLiteral(" + € ") + importo(std::fabs(nDeprezzamento));
        else if (nDeprezzamento > 0)
            testo += QStringLiteral(" - € ") + importo(nDeprezzamento);
        testo = conQuota(testo, nDeprezzamento != 0, n, d);
    } else {
        const double nMancanti = valore("CA_LAVORIMANCANTI");
        const double nSal = valore("CA_TOTALESAL");
        testo = QStringLiteral("€ ") + importo(valore("CA_VALORECOMMFINALE"));
        // The text spells out the missing works as cost sum less progress payments. When the
        // payments cover the whole cost, CA_LAVORIMANCANTI is 0 and just the final value is shown,
        // matching the amount calculated by the chain.
        if (nMancanti > 0) {
            if (nSal <= 0)
                testo += QStringLiteral(" - € ") + importo(valore("CA_SOMMACOSTO"));
            else
                testo += QStringLiteral(" - (€ ") + importo(valore("CA_SOMMACOSTO")) + QStringLiteral(" -  € ")
                    + importo(nSal) + u')';
        }
        testo = conQuota(testo, nMancanti > 0, n, d);
    }
    return QStringLiteral("= ") + testo;
}

// The window, the links, the chain and the methods are kept by reference and must outlive this
// object. A callback put into the methods after construction is therefore seen by the buttons.
CostApproach::CostApproach(const TabelleValutazione &tabelle, LegamiCampi &legami, FinestraValutazione &finestra,
    CatenaValutazione &catena, const MetodiCollegati &metodi)
    : m_tabelle(tabelle)
    , m_legami(legami)
    , m_finestra(finestra)
    , m_catena(catena)
    , m_metodi(metodi)
{
}

Field &CostApproach::campo(const char *nome) const
{
    return m_tabelle.ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome));
}

bool CostApproach::costApproachSelezionato() const
{
    return MetodologiaSelezionata(m_tabelle.ClientDataSetDATI).lCostApproach;
}

// Any stored kind other than reconstruction counts as transformation; the chain and the
// calculation text make the same test, and the three must agree.
bool CostApproach::trasformazione() const
{
    return campo("CA_TIPOCALCOLO").asLargeInt() != CalcoloRicostruzione;
}

// Works on the sender's dataset and uses the sender for nothing else, so a field of the record can
// be passed just to run the chain again. It runs even when the cost approach is not selected; the
// selection matters only in the last step.
void CostApproach::FieldCOSTOCOSTRUZIONETOTChange(Field &Sender)
{
    ClientDataSet &immobili = Sender.dataSet();
    auto f = [&](const char *nome) -> Field & { return immobili.fieldByName(QLatin1String(nome)); };
    auto v = [&](const char *nome) { return f(nome).asFloat(); };
    InModifica(immobili);

    const bool lTrasformazione = f("CA_TIPOCALCOLO").asLargeInt() != CalcoloRicostruzione;
    // Revenues (CA_UTILI) reduce the cost in a transformation only. The sum is stored before the
    // area value is calculated, because modes 1 to 3 take their percentage from it.
    double nSomma = v("COSTOCOSTRUZIONETOT") + v("CA_SPESETECNICHE") + v("CA_ONERI");
    if (lTrasformazione)
        nSomma -= v("CA_UTILI");
    f("CA_SOMMACOSTO").setAsFloat(nSomma);

    // Writing the area value refreshes the developer's profit and the new value (its handler).
    if (const std::optional<double> nArea
        = ValoreAreaCostApproach(int(f("CA_TIPOVALOREAREA").asLargeInt()), v("CA_SOMMACOSTO"), v("CA_PERCVALOREAREA"),
            v("CA_PERCUTILE4AREA"), v("SUPERFICIEAREA"), v("VALOREAREAUNI")))
        f("VALOREAREATOT").setAsFloat(*nArea);
    InModifica(immobili);
    // Needed even after the area handler, which leaves the new value alone when the cost approach
    // is not selected or no property node is focused.
    f("CA_VALORENUOVO").setAsFloat(v("CA_SOMMACOSTO") + v("VALOREAREATOT") + v("CA_UTILEPROMOTORE"));

    // Comes before the two share fields are read, so that whatever it sets in them counts in the
    // value below.
    m_catena.QuotaIntera(immobili);
    const qint64 n = f("QUOTASTIMATADIVENDO").asLargeInt();
    const qint64 d = f("QUOTASTIMATADIVORE").asLargeInt();

    Field &valore = f("VALORESTIMATOCOS");
    if (lTrasformazione) {
        // Payments above the cost do not add value: a cost of 120000 with 50000 paid leaves 70000,
        // with 130000 paid it leaves 0. A final value of 300000 less 70000 at share 1/2 gives
        // 115000. The multiplication by n precedes the division; n / d alone would be an integer
        // division, 0 for 1/2.
        f("CA_LAVORIMANCANTI").setAsFloat(std::max(v("CA_SOMMACOSTO") - v("CA_TOTALESAL"), 0.0));
        valore.setAsFloat(static_cast<long double>(v("CA_VALORECOMMFINALE") - v("CA_LAVORIMANCANTI")) * n / d);
    } else {
        valore.setAsFloat(static_cast<long double>(v("CA_VALORENUOVO") - v("CA_DEPREZZAMENTO")) * n / d);
    }

    m_catena.ValoreMetodoNelTotale(valore, costApproachSelezionato());
}

void CostApproach::FieldVALOREAREATOTChange(Field &Sender)
{
    if (!costApproachSelezionato())
        return;
    GestoriStaccati staccati(m_legami, {&Sender});
    // The name and position 4 match the last base written by the profit button, so both paths
    // update the same row.
    AggiornaBaseUtilePromotore(trasformazione() ? cValoreAttuale : cValoreArea, 4, Sender.asFloat());
}

// Works on its own copy of the rows, loaded from the folder and saved back before the record is
// touched. The property is the one focused in the tree, while the totals go to the current
// IMMOBILI record, so the two must be the same property.
void CostApproach::AggiornaBaseUtilePromotore(const QString &cDescrizione, qint64 nOrdine, double nValore)
{
    const std::optional<qint64> nIdImmobile = m_finestra.IdImmobileNodoFocalizzato();
    if (!nIdImmobile)
        return;
    ClientDataSet righe;
    CaricaCostApproach(righe, m_tabelle.cArchivioPath);
    // The range limits both the search by description and the sum below to this property's profit
    // rows; without it, equal descriptions of other properties would match.
    righe.setRange({*nIdImmobile, int(ListaUtilePromotore)}, {*nIdImmobile, int(ListaUtilePromotore)});
    aggiornaRigaUtile(righe, *nIdImmobile, cDescrizione, nOrdine, nValore);
    double nSomma = 0;
    for (righe.first(); !righe.eof(); righe.next())
        nSomma += righe.fieldByName(QStringLiteral("PARZIALE")).asFloat();
    righe.mergeChangeLog();
    SalvaCostApproach(righe, m_tabelle.cArchivioPath);

    InModifica(m_tabelle.ClientDataSetIMMOBILI);
    // Written before the new value, which reads it back from the record.
    campo("CA_UTILEPROMOTORE").setAsFloat(nSomma);
    campo("CA_VALORENUOVO")
        .setAsFloat(
            campo("VALOREAREATOT").asFloat() + campo("CA_UTILEPROMOTORE").asFloat() + campo("CA_SOMMACOSTO").asFloat());
}

void CostApproach::FieldCA_TIPOVALOREAREAChange(Field &Sender)
{
    if (!costApproachSelezionato())
        return;
    AggiornamentoLayout aggiornamento(m_finestra);
    const qint64 nModalita = Sender.asLargeInt();
    // Modes 1 to 3 show the percentage, 2 and 3 also the profit on the area, and mode 0 the
    // surface and unit value. In modes 1 to 3 the area editor is read-only because the chain
    // derives its amount from the cost sum.
    m_finestra.ImpostaVisibile(ElementiValutazione::PercentualeArea, nModalita >= 1 && nModalita <= 3);
    m_finestra.ImpostaVisibile(ElementiValutazione::PercentualeUtileArea, nModalita == 2 || nModalita == 3);
    m_finestra.ImpostaSolaLettura(ElementiValutazione::EditorValoreArea, nModalita >= 1 && nModalita <= 3);
    m_finestra.ImpostaVisibile(ElementiValutazione::ValoreAreaUnitario, nModalita == 0);
    m_finestra.ImpostaVisibile(ElementiValutazione::SuperficieArea, nModalita == 0);
    const ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    // The field passed only supplies the dataset. Without an open table and a record there is
    // nothing to recalculate, but the items above are still set.
    if (immobili.isActive() && !immobili.isEmpty())
        FieldCOSTOCOSTRUZIONETOTChange(campo("CA_PERCVALOREAREA"));
}

void CostApproach::FieldCA_TIPODEPREZZAMENTOChange(Field &Sender)
{
    const ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    if (!immobili.isActive() || immobili.isEmpty() || !costApproachSelezionato())
        return;
    const std::optional<int> nLista = listaDeprezzamento(Sender.asLargeInt());
    if (!nLista)
        return;
    const double nTotale = CalcolaCostApproach(m_tabelle, *nLista, false);
    Field &deprezzamento = campo("CA_DEPREZZAMENTO");
    // Compared at two decimals, so a difference below a cent, such as 1234.561 against 1234.56,
    // does not put the record into edit.
    if (Arrotonda(nTotale, 2) != Arrotonda(deprezzamento.asFloat(), 2)) {
        InModifica(m_tabelle.ClientDataSetIMMOBILI);
        deprezzamento.setAsFloat(nTotale);
    }
}

void CostApproach::FieldCA_TIPOCALCOLOOnChange(Field &)
{
    AggiornamentoLayout aggiornamento(m_finestra);
    InModifica(m_tabelle.ClientDataSetIMMOBILI);
    const bool lTrasformazione = trasformazione();
    // A transformation works with surface times unit value, and the mode selector is hidden below,
    // so the mode is forced to 0. Going back to reconstruction shows the selector again but does
    // not bring back the earlier mode.
    if (lTrasformazione)
        campo("CA_TIPOVALOREAREA").setAsInteger(0);
    using namespace ElementiValutazione;
    m_finestra.ImpostaVisibile(ModalitaValoreArea, !lTrasformazione);
    m_finestra.ImpostaDidascalia(ValoreAreaUnitario,
        lTrasformazione ? QStringLiteral("Valore al m²:") : QStringLiteral("Valore area unitario al m²:"));
    m_finestra.ImpostaDidascalia(
        SuperficieArea, lTrasformazione ? QStringLiteral("Superficie, m²:") : QStringLiteral("Superficie area, m²:"));
    m_finestra.ImpostaDidascalia(
        ValoreArea, lTrasformazione ? QStringLiteral("Valore attuale del bene:") : QStringLiteral("Valore dell'area:"));
    m_finestra.ImpostaDidascalia(ValoreNuovo,
        lTrasformazione ? QStringLiteral("Costo totale dell'intervento:") : QStringLiteral("Valore al nuovo:"));
    m_finestra.ImpostaVisibile(GruppoDeprezzamento, !lTrasformazione);
    for (const QString &elemento : {StatoAvanzamentoLavori, ValoreFineLavori, LavoriMancanti})
        m_finestra.ImpostaVisibile(elemento, lTrasformazione);
    m_finestra.ImpostaDidascalia(
        ValoreCosto, lTrasformazione ? QStringLiteral("Valore commerciale:") : QStringLiteral("Valore di costo:"));
    m_finestra.ImpostaVisibile(Ricavi, lTrasformazione);
    m_finestra.ImpostaVisibile(SpazioRicavi, lTrasformazione);
}

// The chain writes the cost value after its components, so the text built here from those
// components is already up to date.
void CostApproach::FieldVALORESTIMATOCOSChange(Field &Sender)
{
    m_finestra.ImpostaDidascalia(ElementiValutazione::TestoValoreCosto, TestoCalcoloCostApproach(Sender.dataSet()));
}

// Opens the list behind a component and brings its total back. An unchanged total ends the
// function early, without posting; otherwise the dependent amounts are written along with the
// component and the record is posted.
void CostApproach::cxDBButtonEditCOSTOCOSTRUZIONETOTPropertiesButtonClick(int nTag)
{
    const char *nomeCampo = campoComponente(nTag);
    if (nomeCampo == nullptr)
        return;
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    int nLista = nTag;
    if (nTag == ListaUtilePromotore) {
        // The four bases as they stand now; the profit total follows from the list.
        if (const std::optional<qint64> nIdImmobile = m_finestra.IdImmobileNodoFocalizzato()) {
            ClientDataSet righe;
            CaricaCostApproach(righe, m_tabelle.cArchivioPath);
            righe.setRange({*nIdImmobile, int(ListaUtilePromotore)}, {*nIdImmobile, int(ListaUtilePromotore)});
            const struct {
                QString descrizione;
                const char *campo;
            } basi[] = {{QStringLiteral("Costo di costruzione"), "COSTOCOSTRUZIONETOT"},
                {QStringLiteral("Spese tecniche"), "CA_SPESETECNICHE"}, {QStringLiteral("Oneri comunali"), "CA_ONERI"},
                {trasformazione() ? cValoreAttuale : cValoreArea, "VALOREAREATOT"}};
            qint64 nOrdine = 0;
            // Positions run from 1 to 4 in the order of the array. Only the rows are refreshed and
            // saved here, before the calculation below reads the list, so it starts from the
            // current bases.
            for (const auto &base : basi)
                aggiornaRigaUtile(righe, *nIdImmobile, base.descrizione, ++nOrdine, campo(base.campo).asFloat());
            righe.mergeChangeLog();
            SalvaCostApproach(righe, m_tabelle.cArchivioPath);
        }
    } else if (nTag == ListaDeprezzamentoLineare) {
        // The tag stands for depreciation in general; the record's kind picks the list, and an
        // unknown kind falls back to the linear one.
        nLista = listaDeprezzamento(campo("CA_TIPODEPREZZAMENTO").asLargeInt()).value_or(ListaDeprezzamentoLineare);
    }

    const double nRisultato = CalcolaCostApproach(m_tabelle, nLista, true, &m_metodi);
    Field &editor = campo(nomeCampo);
    if (Arrotonda(nRisultato, 2) == Arrotonda(editor.asFloat(), 2))
        return;
    static const QString basi[]
        = {QStringLiteral("Costo di costruzione"), QStringLiteral("Spese tecniche"), QStringLiteral("Oneri comunali")};
    // The tag serves as index and as row position, so these three list types must stay 1 to 3 and
    // in the order of the names. The row is updated first, so the profit total already counts the
    // new base when the component itself is written.
    if (nTag >= ListaCostoCostruzione && nTag <= ListaOneri)
        AggiornaBaseUtilePromotore(basi[nTag - 1], nTag, nRisultato);
    InModifica(immobili);
    editor.setAsFloat(nRisultato);
    // The profit is not part of the cost sum, so the new value is rebuilt here from its three
    // parts.
    if (nTag == ListaUtilePromotore)
        campo("CA_VALORENUOVO")
            .setAsFloat(campo("CA_SOMMACOSTO").asFloat() + campo("VALOREAREATOT").asFloat()
                + campo("CA_UTILEPROMOTORE").asFloat());
    immobili.post();
}

void CostApproach::cxDBButtonEditCA_TOTALESALPropertiesButtonClick()
{
    // The progress calculation is an optional callback; without one the button does nothing. As
    // with the other components, an equal amount at two decimals leaves the record untouched.
    if (!m_metodi.CalcolaSAL)
        return;
    const double nRisultato = m_metodi.CalcolaSAL(true);
    Field &sal = campo("CA_TOTALESAL");
    if (Arrotonda(nRisultato, 2) == Arrotonda(sal.asFloat(), 2))
        return;
    InModifica(m_tabelle.ClientDataSetIMMOBILI);
    sal.setAsFloat(nRisultato);
    m_tabelle.ClientDataSetIMMOBILI.post();
}
