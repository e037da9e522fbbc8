/*
 * Carries a property's valuation from unit value to final total on the current IMMOBILI record.
 * FieldVALOREUNIChange multiplies the unit values by the global coefficient, and
 * FieldVALOREUNICOEFFChange turns the products into totals with surface, adjustments, share and
 * rounding; further handlers refresh the captions. Several fields share a handler, so the sender's
 * name selects the steps, and the selected methods are read again from DATI at each change. Where
 * a handler writes a field that could start the chain again, GestoriStaccati detaches that field's
 * handlers for the scope. Other valuation methods join through ValoreMetodoNelTotale and the
 * functions in MetodiCollegati.
 */
#include "catenavalutazione.h"

#include "common/numeri_date.h"
#include "finestravalutazione.h"
#include "legamicampi.h"
#include "platform/dataset/clientdataset.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Lets a shared handler ask which field changed; case is ignored.
bool unoDi(const Field &campo, std::initializer_list<const char *> nomi)
{
    for (const char *nome : nomi) {
        if (campo.name().compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString importo(double valore)
{
    return FormattaNumero(valore, 2);
}

} // namespace

// A value of 5 is "00101" in binary and "10100" reversed, so direct comparison and capitalisation
// are on. The indexing needs at least five characters, hence the width of 5.
Metodologia Metodologia::DaValore(qint64 nMetodologia)
{
    // Character k of the reversed binary text is the flag of bit k-1.
    QString bit = BinarioDaIntero(nMetodologia, 5);
    std::reverse(bit.begin(), bit.end());
    Metodologia m;
    m.lConfrontoDiretto = bit[0] == u'1';
    m.lMarketComparison = bit[1] == u'1';
    m.lCapitalizzazione = bit[2] == u'1';
    m.lCostApproach = bit[3] == u'1';
    m.lStimaLibera = bit[4] == u'1';
    return m;
}

// With DATI closed or empty there is no record to read, so a default Metodologia is returned.
Metodologia MetodologiaSelezionata(const ClientDataSet &ClientDataSetDATI)
{
    if (!ClientDataSetDATI.isActive() || ClientDataSetDATI.isEmpty())
        return {};
    return Metodologia::DaValore(ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).asLargeInt());
}

// Acts in the browse state alone, so a record already being edited or inserted is left as it is.
// That makes it fit to repeat after a call that may have posted the record.
void InModifica(ClientDataSet &dataSet)
{
    if (dataSet.state() == DataSetState::Browse)
        dataSet.edit();
}

// Goes to the nearest multiple of 500 after rounding to a whole number: 12250 gives 12000, 12251
// and 12749 give 12500, 12750 gives 13000. The tie at 250 goes down and the one at 750 goes up.
// The remainder tests assume a total that is not negative, which the caller's threshold ensures.
double ArrotondaMezzoMigliaio(double nTotale)
{
    const qint64 e = qint64(Arrotonda(nTotale, 0));
    const qint64 r = e % 1000;
    if (r <= 250)
        return double(e - r);
    if (r < 500)
        return double(e + (500 - r));
    if (r < 750)
        return double(e - (r - 500));
    return double(e + (1000 - r));
}

// The method text selects the number of decimals, negative ones rounding left of the point:
// 12345.67 with "100" gives 12300. An unknown text returns the total unchanged, and so does "500"
// for totals up to 1000.
double ArrotondaValoreStimato(double nTotale, const QString &cMetodo)
{
    static const struct {
        const char *metodo;
        int decimali;
    } passi[] = {{"1", 0}, {"10", -1}, {"100", -2}, {"1000", -3}, {"10000", -4}, {"100000", -5}};
    for (const auto &passo : passi) {
        if (cMetodo == QLatin1String(passo.metodo))
            return Arrotonda(nTotale, passo.decimali);
    }
    if (cMetodo == QLatin1String("500") && nTotale > 1000)
        return ArrotondaMezzoMigliaio(nTotale);
    return nTotale;
}

// VALORESTIMATOTOTROUND is written even with rounding off, when it simply equals the total, so
// readers need not check the flag. VALORESTIMATOTOT itself keeps its unrounded value.
void ScriviValoreArrotondato(ClientDataSet &immobili)
{
    InModifica(immobili);
    const double nTotale = immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")).asFloat();
    immobili.fieldByName(QStringLiteral("VALORESTIMATOTOTROUND"))
        .setAsFloat(immobili.fieldByName(QStringLiteral("VALORESTIMATOROUNDED")).asBoolean()
                ? ArrotondaValoreStimato(nTotale, immobili.fieldByName(QStringLiteral("ROUNDMETODO")).asString())
                : nTotale);
}

// Builds text without computing the result. 1500, 1, 80, no adjustments, 2000 of improvements and
// share 1/2 read, in Italian format, "= ( € 1.500,00 x 1,00 x m² 80,00 + € 2.000,00 ) x 1 / 2". A
// share such as 2/2 is not shown.
QString TestoCalcoloValore(double nValoreUnitario, double nCoefficiente, double nSuperficie, double nAdeguamenti,
    double nMiglioramenti, qint64 nDividendo, qint64 nDivisore)
{
    QString testo = QStringLiteral("€ ") + importo(nValoreUnitario) + QStringLiteral(" x ") + importo(nCoefficiente)
        + QStringLiteral(" x m² ") + importo(nSuperficie);
    if (nAdeguamenti > 0)
        testo += QStringLiteral(" - € ") + importo(nAdeguamenti);
    if (nMiglioramenti > 0)
        testo += QStringLiteral(" + € ") + importo(nMiglioramenti);
    if (nDivisore > 0 && nDividendo != nDivisore)
        testo = QStringLiteral("( ") + testo + QStringLiteral(" ) x ") + QString::number(nDividendo)
            + QStringLiteral(" / ") + QString::number(nDivisore);
    return QStringLiteral("= ") + testo;
}

namespace {

// The two captions differ in the unit and total fields alone; a total of 0 or less yields no text.
QString testoCalcolo(const ClientDataSet &immobili, const char *unitario, const char *totale)
{
    auto valore = [&](const char *nome) { return immobili.fieldByName(QLatin1String(nome)).asFloat(); };
    auto intero = [&](const char *nome) { return immobili.fieldByName(QLatin1String(nome)).asLargeInt(); };
    if (valore(totale) <= 0)
        return {};
    return TestoCalcoloValore(valore(unitario), valore("COEFFGLOBALE"), valore("SUPCOMM"), valore("IMPORTOADEGUAMENTI"),
        valore("IMPORTOMIGLIORAMENTI"), intero("QUOTASTIMATADIVENDO"), intero("QUOTASTIMATADIVORE"));
}

} // namespace

// The per-parcel flag is tested first, so its sentence appears even when the total is 0.
QString TestoCalcoloConfrontoDiretto(const ClientDataSet &ClientDataSetIMMOBILI)
{
    if (ClientDataSetIMMOBILI.fieldByName(QStringLiteral("VALOREUNISINGOLAPARTICELLA")).asBoolean())
        return QStringLiteral("Valore totale ricavato da stima a m² per singola particella");
    return testoCalcolo(ClientDataSetIMMOBILI, "VALORESTIMATOUNI", "VALORESTIMATOTOT");
}

QString TestoCalcoloValoreMedio(const ClientDataSet &ClientDataSetIMMOBILI)
{
    return testoCalcolo(ClientDataSetIMMOBILI, "VALOREMEDIOUNI", "VALOREMEDIOTOT");
}

// The links passed here must be the ones holding the handlers of the IMMOBILI fields, otherwise
// GestoriStaccati would not stop them from re-entering.
CatenaValutazione::CatenaValutazione(const TabelleValutazione &tabelle, LegamiCampi &legami,
    FinestraValutazione &finestra, const MetodiCollegati &metodi)
    : m_tabelle(tabelle)
    , m_legami(legami)
    , m_finestra(finestra)
    , m_metodi(metodi)
{
}

Field &CatenaValutazione::campo(const char *nome) const
{
    return m_tabelle.ClientDataSetIMMOBILI.fieldByName(QLatin1String(nome));
}

// Runs for a change of the coefficient, the estimated unit value or the mean one; a coefficient
// change refreshes both products. A unit value of 1500 with coefficient 1.1 gives 1650.
void CatenaValutazione::FieldVALOREUNIChange(Field &Sender)
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    const Metodologia metodi = MetodologiaSelezionata(m_tabelle.ClientDataSetDATI);
    InModifica(immobili);

    Field &coeff = campo("COEFFGLOBALE");
    // Market comparison works with a coefficient of 1, set before the products below read it. Its
    // handlers are detached because they would lead back into this method.
    if (metodi.lMarketComparison) {
        GestoriStaccati staccati(m_legami, {&coeff});
        coeff.setAsFloat(1);
    }

    if (unoDi(Sender, {"COEFFGLOBALE", "VALORESTIMATOUNI"})) {
        Field &unicoeff = campo("VALORESTIMATOUNICOEFF");
        if (campo("VALOREUNISINGOLAPARTICELLA").asBoolean()) {
            // With per-parcel prices the single unit value does not apply, so the parcels are
            // recalculated instead of writing the product.
            if (m_metodi.RicalcolaImmobili)
                m_metodi.RicalcolaImmobili(true, campo("IDUNICO").asLargeInt());
            // The recalculation may have closed the edit, so it is opened again before the writes
            // that follow.
            InModifica(immobili);
        } else if (metodi.lMarketComparison) {
            // The market comparison runs the chain itself once it has written its totals.
            GestoriStaccati staccati(m_legami, {&unicoeff});
            unicoeff.setAsFloat(campo("VALORESTIMATOUNI").asFloat() * coeff.asFloat());
        } else {
            // The handlers stay attached here, so the write can carry the change on to the totals.
            unicoeff.setAsFloat(campo("VALORESTIMATOUNI").asFloat() * coeff.asFloat());
        }
    }

    if (unoDi(Sender, {"COEFFGLOBALE", "VALOREMEDIOUNI"}))
        campo("VALOREMEDIOUNICOEFF").setAsFloat(campo("VALOREMEDIOUNI").asFloat() * coeff.asFloat());

    // The cost approach is rerun for a change of the coefficient itself, not of a unit value.
    if (unoDi(Sender, {"COEFFGLOBALE"}) && metodi.lCostApproach && m_metodi.FieldCOSTOCOSTRUZIONETOTChange)
        m_metodi.FieldCOSTOCOSTRUZIONETOTChange(coeff);
}

// With a unit value of 1650 and a surface of 80 the base is 132000; less 5000, plus 2000 and times
// 1/2, it becomes 64500. The estimated and mean totals are handled apart, each for the fields that
// enter it, and the income and cost methods follow last.
void CatenaValutazione::FieldVALOREUNICOEFFChange(Field &Sender)
{
    ClientDataSet &immobili = m_tabelle.ClientDataSetIMMOBILI;
    const Metodologia metodi = MetodologiaSelezionata(m_tabelle.ClientDataSetDATI);
    // The estimated total is rebuilt from the unit value under these two methods alone; otherwise
    // it stays as another method wrote it.
    const bool lStima = metodi.lConfrontoDiretto || metodi.lMarketComparison;
    const bool lParticelle = campo("VALOREUNISINGOLAPARTICELLA").asBoolean();
    const bool lArrotondamento = unoDi(Sender, {"ROUNDMETODO", "VALORESTIMATOROUNDED"});

    // A change of rounding reprices the parcels before the total is rebuilt below. The two
    // rounding fields are detached meanwhile, so a write to them cannot start this method again.
    if (lArrotondamento && lParticelle && m_metodi.CalcolaValoreParticelleTerreno) {
        GestoriStaccati staccati(m_legami, {&campo("ROUNDMETODO"), &campo("VALORESTIMATOROUNDED")});
        m_metodi.CalcolaValoreParticelleTerreno(true, false);
    }

    Field &dividendo = campo("QUOTASTIMATADIVENDO");
    Field &divisore = campo("QUOTASTIMATADIVORE");
    {
        // Detached until the block ends, since replacing a zero share below would otherwise call
        // this method again.
        GestoriStaccati staccati(m_legami, {&dividendo, &divisore});
        InModifica(immobili);
        // A share of 0 is the whole property.
        auto quota = [&] {
            if (divisore.asLargeInt() == 0) {
                dividendo.setAsInteger(1);
                divisore.setAsInteger(1);
            }
        };
        // Reads the share when called, so quota() must run first or a divisor of 0 would be used.
        // A base of 0 or less passes unchanged. Multiplying before dividing keeps the integers of
        // the share from being divided by each other.
        auto rettificato = [&](long double totale) {
            if (totale > 0)
                totale = (totale - campo("IMPORTOADEGUAMENTI").asFloat() + campo("IMPORTOMIGLIORAMENTI").asFloat())
                    * dividendo.asLargeInt() / divisore.asLargeInt();
            return double(totale);
        };

        if (unoDi(Sender,
                {"VALORESTIMATOUNICOEFF", "SUPCOMM", "QUOTASTIMATADIVENDO", "QUOTASTIMATADIVORE",
                    "VALORESTIMATOROUNDED", "ROUNDMETODO", "IMPORTOADEGUAMENTI", "IMPORTOMIGLIORAMENTI"})) {
            Field &totale = campo("VALORESTIMATOTOT");
            // Without the per-parcel pricing a per-parcel total cannot be rebuilt: it is left as stored.
            if (lStima && (!lParticelle || m_metodi.CalcolaValoreParticelleTerreno)) {
                long double base = 0;
                if (!lParticelle) {
                    // Widened before the multiplication, so the product is computed in long
                    // double.
                    base = static_cast<long double>(campo("VALORESTIMATOUNICOEFF").asFloat())
                        * campo("SUPCOMM").asFloat();
                } else {
                    // Adjustments and share always apply to a fresh per-parcel base.
                    if (!lArrotondamento)
                        m_metodi.CalcolaValoreParticelleTerreno(false, false);
                    // Pricing may have posted the record. The base is then read back from the
                    // total field, which the pricing has filled.
                    InModifica(immobili);
                    base = totale.asFloat();
                }
                quota();
                totale.setAsFloat(rettificato(base));
            }
            // Outside the condition above, so the rounded value is refreshed even when the total
            // was not rebuilt. ValoreMetodoNelTotale depends on this.
            ScriviValoreArrotondato(immobili);
        }

        if (unoDi(Sender,
                {"VALOREMEDIOUNICOEFF", "SUPCOMM", "QUOTASTIMATADIVENDO", "QUOTASTIMATADIVORE", "IMPORTOADEGUAMENTI",
                    "IMPORTOMIGLIORAMENTI"})) {
            const long double base
                = static_cast<long double>(campo("VALOREMEDIOUNICOEFF").asFloat()) * campo("SUPCOMM").asFloat();
            // Repeated here because the estimated branch may have been skipped, leaving a zero
            // divisor in place.
            quota();
            campo("VALOREMEDIOTOT").setAsFloat(rettificato(base));
        }
    }

    auto reddito = [&](Field &sender) {
        if (m_metodi.FieldREDDITONETTOANNUALEChange)
            m_metodi.FieldREDDITONETTOANNUALEChange(sender);
    };
    auto costo = [&](Field &sender) {
        if (m_metodi.FieldCOSTOCOSTRUZIONETOTChange)
            m_metodi.FieldCOSTOCOSTRUZIONETOTChange(sender);
    };
    // The share reruns the selected methods, while adjustments and improvements rerun both,
    // selected or not. These calls may come back here through ValoreMetodoNelTotale, but with
    // ROUNDMETODO as sender, which matches neither branch, so the recursion ends.
    if (unoDi(Sender, {"QUOTASTIMATADIVENDO", "QUOTASTIMATADIVORE"})) {
        if (metodi.lCostApproach)
            costo(divisore);
        if (metodi.lCapitalizzazione)
            reddito(divisore);
    } else if (unoDi(Sender, {"IMPORTOADEGUAMENTI", "IMPORTOMIGLIORAMENTI"})) {
        reddito(Sender);
        costo(Sender);
    }
}

// Switches the display between per-parcel and single unit value without recalculating. The caption
// is refreshed because its text depends on the same flag.
void CatenaValutazione::FieldVALOREUNISINGOLAPARTICELLAChange(Field &Sender)
{
    const bool lParticelle = Sender.asBoolean();
    m_finestra.ImpostaVisibile(ElementiValutazione::ValoreUnitarioParticella, lParticelle);
    m_finestra.ImpostaVisibile(ElementiValutazione::ColonnaValoreUnitarioParticella, lParticelle);
    m_finestra.ImpostaVisibile(ElementiValutazione::ValoreUnitario, !lParticelle);
    testoValoreStimato(campo("VALORESTIMATOTOT"));
}

// A linked handler, when set, takes the place of this class's own.
void CatenaValutazione::testoValoreStimato(Field &Sender)
{
    if (m_metodi.FieldVALORESTIMATOTOTChange)
        m_metodi.FieldVALORESTIMATOTOTChange(Sender);
    else
        FieldVALORESTIMATOTOTChange(Sender);
}

// The calculation text belongs to direct comparison; under other methods the caption is blanked.
void CatenaValutazione::FieldVALORESTIMATOTOTChange(Field &)
{
    const Metodologia metodi = MetodologiaSelezionata(m_tabelle.ClientDataSetDATI);
    m_finestra.ImpostaVisibile(ElementiValutazione::AvvisoValoreStimato, false);
    const QString testo
        = metodi.lConfrontoDiretto ? TestoCalcoloConfrontoDiretto(m_tabelle.ClientDataSetIMMOBILI) : QString();
    m_finestra.ImpostaDidascalia(ElementiValutazione::TestoValoreStimato, testo);
}

void CatenaValutazione::FieldVALOREMEDIOTOTChange(Field &)
{
    m_finestra.ImpostaDidascalia(
        ElementiValutazione::TestoValoreMedio, TestoCalcoloValoreMedio(m_tabelle.ClientDataSetIMMOBILI));
}

// Direct and market comparison take precedence, so the value is dropped when either is selected.
// If two other methods are selected, the one that runs last sets the total. Valore should belong
// to the chain's own IMMOBILI table, because the rounding step works on that one.
void CatenaValutazione::ValoreMetodoNelTotale(Field &Valore, bool lMetodoSelezionato)
{
    const Metodologia metodi = MetodologiaSelezionata(m_tabelle.ClientDataSetDATI);
    if (!lMetodoSelezionato || metodi.lConfrontoDiretto || metodi.lMarketComparison)
        return;
    ClientDataSet &immobili = Valore.dataSet();
    InModifica(immobili);
    immobili.fieldByName(QStringLiteral("VALORESTIMATOTOT")).setAsFloat(Valore.asFloat());
    // ROUNDMETODO is passed as sender to get the rounded value written; with both comparisons off,
    // the total just stored is not rebuilt from the unit value.
    FieldVALOREUNICOEFFChange(immobili.fieldByName(QStringLiteral("ROUNDMETODO")));
}

// Callers use this before dividing by the share. A valid share returns early without opening an
// edit; a zero divisor replaces both parts, so 3/0 becomes 1/1, with the handlers detached so the
// repair starts no recalculation.
void CatenaValutazione::QuotaIntera(ClientDataSet &ClientDataSetIMMOBILI)
{
    Field &dividendo = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVENDO"));
    Field &divisore = ClientDataSetIMMOBILI.fieldByName(QStringLiteral("QUOTASTIMATADIVORE"));
    if (divisore.asLargeInt() != 0)
        return;
    GestoriStaccati staccati(m_legami, {&dividendo, &divisore});
    InModifica(ClientDataSetIMMOBILI);
    dividendo.setAsInteger(1);
    divisore.setAsInteger(1);
}
