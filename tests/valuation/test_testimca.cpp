/*
 * Checks the arithmetic, the texts and the messages of a valuation that compares a property with
 * similar ones. The ratio tests pass two plain lists; the others build a PraticaMCA, fill its
 * property, data and comparable rows by field name, run one function on its datasets and read back
 * a field, a text or a warning. The table-driven suites keep the input and the expected result of
 * a case side by side in one struct. Expected texts with decimals use a comma, so the separators
 * have to be set before the call that builds the text.
 */
#include "platform/core/formatsettings.h"
#include "praticamca.h"
#include "testsupport.h"
#include "valuation/prezzimca.h"
#include "valuation/testimca.h"

#include <gtest/gtest.h>

using testmca::PraticaMCA;

namespace {

// Goes before the divergence text when a check is out of limits; in the cases below it always
// comes together with avviso = true. The percent sign is literal text, as the prefix is joined
// with + and not filled in by arg().
const QString cNonValida = QStringLiteral("Stima non valida % fuori dai limiti consentiti (+/- 5%). ");

TEST(CalcolaRapportoMercantile, EveryOrderedPairWithItsText)
{
    ScopedFormatSettings formato(u',', u'.');
    QString testo;
    // Unit prices come first, amounts of the characteristic second. The two orders give different
    // ratios because the divisor is the second price of the pair: -500/2500 against 500/2000.
    // Dividing by the signed difference of the amounts makes both positive, and their mean is the
    // result.
    EXPECT_EQ(CalcolaRapportoMercantile({2000, 2500}, {2, 3}, testo), 0.225);
    EXPECT_EQ(testo,
        "Saggio di variazione [1/2]: (2000-2500)/2500 = -0,2\r\n"
        "Saggio di variazione [2/1]: (2500-2000)/2000 =  0,25\r\n"
        "\r\n"
        "Rapporto mercantile unitario [1/2]:        -0,2/(2-3) =  0,2\r\n"
        "Rapporto mercantile unitario [2/1]:        0,25/(3-2) =  0,25\r\n"
        "\r\n"
        "Rapporto mercantile: 0,45/2 = 0,225");
}

TEST(CalcolaRapportoMercantile, PairsThatCannotCount)
{
    // Starts with old text so that the check below proves the function clears it when no pair
    // counts.
    QString testo = "vecchio";
    // Equal amounts would make the divisor 2 - 2 = 0, so both orders of the pair are left out and
    // the mean over no pairs is 0.
    EXPECT_EQ(CalcolaRapportoMercantile({2000, 2500}, {2, 2}, testo), 0) << "equal values";
    EXPECT_EQ(testo, "");
    // Taken in the order [2/1], this pair would divide 2500 - 0 by the missing price of 0.
    EXPECT_EQ(CalcolaRapportoMercantile({0, 2500}, {1, 2}, testo), 0) << "a comparable without unit price";
    EXPECT_EQ(CalcolaRapportoMercantile({}, {}, testo), 0);
    EXPECT_EQ(testo, "");
}

TEST(CalcolaRapportoMercantile, RoundsEveryStepToEightDecimals)
{
    // (2000 - 2200) / 2200 = -0,0909090909... -> -0,09090909; / (2 - 5) = 0,03030303;
    // (2200 - 2000) / 2000 = 0,1; / (5 - 2) = 0,0333333333... -> 0,03333333;
    // T = 0,06363636 over 2 pairs: 0,03181818.
    ScopedFormatSettings formato(u',', u'.');
    QString testo;
    // Without rounding at each step the result would be 0,0318181818..., which differs from the
    // ninth decimal on. EXPECT_DOUBLE_EQ allows only a few units in the last place, so it tells
    // the two apart.
    EXPECT_DOUBLE_EQ(CalcolaRapportoMercantile({2000, 2200}, {2, 5}, testo), 0.03181818);
    EXPECT_TRUE(testo.contains("[1/2]: (2000-2200)/2200 = -0,09090909\r\n")) << testo.toStdString();
    EXPECT_TRUE(testo.endsWith("Rapporto mercantile: 0,06363636/2 = 0,03181818"));
}

// One comparable row on which a marginal price is set by the type.
struct CasoTipo {
    const char *name;
    int caratteristica; // index in the fixed order
    // Calculation type in its stored text form; CalcoloPrezzoMCADaCodice turns it into the enum
    // value.
    const char *tipo;
    // Fields written to the comparable before the call. A marginal price given here shows whether
    // the type overwrites it or leaves it alone.
    PraticaMCA::Valori valori;
    double atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTipo)

class TipoCalcoloMCA : public testing::TestWithParam<CasoTipo> { };

TEST_P(TipoCalcoloMCA, MarginalPrice)
{
    const CasoTipo &k = GetParam();
    PraticaMCA p;
    // The field names in the cases show the order: 0 PIANO, 1 MANUTENZIONE, 2 ORIENTAMENTO, 3
    // UNIAFFACCI, 4 PANORAMA, 5 SERVIZI, 6 IMPIANTI, 7 LIBERO1. Moving a characteristic in that
    // order breaks these indices.
    const CaratteristicaMCA &c = CaratteristicheMCA()[size_t(k.caratteristica)];
    const int id = p.comparabile(1, k.valori);
    // The returned field is not used. ImpostaPrezzoMarginale gets no row id and works on the
    // current record, so MCA has to stand on this comparable, in edit state, before the call.
    p.campo(id, "PREZZO");
    p.MCA.edit();
    // The ratio 0.225 and the text are passed for all types, but only type 1 shows the ratio in
    // its price: 200000 x 0.225 = 45000.
    ImpostaPrezzoMarginale(p.MCA, c, CalcoloPrezzoMCADaCodice(QString::fromLatin1(k.tipo)), 0.225, "testo");
    p.MCA.post();
    EXPECT_EQ(p.MCA.fieldByName(c.campo("PREZZOMARGINALE")).asFloat(), k.atteso);
}

// Types 0 and 2 reset the price to 0; type 5, an unknown type and type 8 on the floor leave it as
// stored. Type 7 normally takes the percentage out of a price that contains it: 220000 x 10 / 110
// = 20000. For a floor difference of 1 or -0.5 it is taken on the price itself, 22000. At -100 %
// the divisor would be 0, so the result is 0. Type 8 keeps the remaining life: 12000 x (1 - 10/40)
// = 9000, and 0 when the life is 0.
INSTANTIATE_TEST_SUITE_P(Casi, TipoCalcoloMCA,
    testing::Values(CasoTipo {"Escluso", 1, "0", {{"PREZZOMARGINALEMANUTENZIONE", 5}}, 0},
        CasoTipo {"RapportoMercantile", 1, "1", {{"PREZZO", 200000}}, 45000},
        CasoTipo {"SistemaDiStima", 1, "2", {{"PREZZOMARGINALEMANUTENZIONE", 5}}, 0},
        CasoTipo {"Percentuale", 2, "3", {{"PREZZO", 200000}, {"PERCENTUALEORIENTAMENTO", 5}}, 10000},
        CasoTipo {"PrezzoAlMq", 3, "4", {{"SUPERFICIE", 80}, {"PREZZOMARGINALEUNIAFFACCI", 150}}, 12000},
        CasoTipo {"PrezzoInserito", 4, "5", {{"PREZZOMARGINALEPANORAMA", 777}}, 777},
        CasoTipo {"PercentualeMinimo", 7, "6", {{"PREZZOMARGINALESUPERFICIE", 2000}, {"PERCENTUALELIBERO1", 10}}, 200},
        CasoTipo {
            "PianoSotto", 0, "7", {{"PREZZO", 220000}, {"PERCENTUALEPIANO", 10}, {"DIFFERENZIALEPIANO", -1}}, 20000},
        CasoTipo {
            "PianoSopra", 0, "7", {{"PREZZO", 220000}, {"PERCENTUALEPIANO", 10}, {"DIFFERENZIALEPIANO", 1}}, 22000},
        CasoTipo {
            "PianoMezzo", 0, "7", {{"PREZZO", 220000}, {"PERCENTUALEPIANO", 10}, {"DIFFERENZIALEPIANO", -0.5}}, 22000},
        CasoTipo {"PercentualeDelPrezzoAltra", 1, "7", {{"PREZZO", 220000}, {"PERCENTUALEMANUTENZIONE", 10}}, 20000},
        CasoTipo {"PercentualeMenoCento", 1, "7", {{"PREZZO", 220000}, {"PERCENTUALEMANUTENZIONE", -100}}, 0},
        CasoTipo {
            "Vetusta", 5, "8", {{"PREZZONUOVOSERVIZI", 12000}, {"VETUSTASERVIZI", 10}, {"VITASERVIZI", 40}}, 9000},
        CasoTipo {
            "VitaZero", 6, "8", {{"PREZZONUOVOIMPIANTI", 12000}, {"VETUSTAIMPIANTI", 10}, {"VITAIMPIANTI", 0}}, 0},
        CasoTipo {"VetustaSulPianoNo", 0, "8", {{"PREZZOMARGINALEPIANO", 321}}, 321},
        CasoTipo {"TipoSconosciuto", 1, "9", {{"PREZZOMARGINALEMANUTENZIONE", 654}}, 654}),
    [](const auto &info) { return std::string(info.param.name); });

// A plain TEST may share the suite name, because the parameterised runs are registered under the
// prefix Casi/.
TEST(TipoCalcoloMCA, MerchantRatioWritesItsText)
{
    PraticaMCA p;
    const int id = p.comparabile(1, {{"PREZZO", 200000}});
    p.campo(id, "PREZZO");
    p.MCA.edit();
    ImpostaPrezzoMarginale(p.MCA, CaratteristicheMCA()[1], CalcoloPrezzoMCA::SaggioCalcolato, 0.225, "il calcolo");
    p.MCA.post();
    // Besides the price, this type stores the ratio and its written calculation in fields of the
    // same characteristic, here MANUTENZIONE for index 1.
    EXPECT_EQ(p.numero(id, "RAPPORTOMERCANTILEMANUTENZIONE"), 0.225);
    EXPECT_EQ(p.campo(id, "CALCOLORMMANUTENZIONE").asString(), "il calcolo");
}

// A property whose market comparison left these values, with three included comparables.
struct CasoVerifica {
    const char *name;
    // As the cases show, "0" runs both checks, "1" only the divergence from the monoparametric
    // value, "2" only the spread of the corrected prices and "3" none.
    const char *modo;
    double totale;
    // With 0 there is nothing to compare with, and in mode 0 even the spread is left out: empty
    // text, no warning.
    double monoparametrico;
    std::vector<double> corretti;
    QString testo;
    bool avviso;
};
VALTOR_PRINT_CASE_NAME(CasoVerifica)

class VerificaMCA : public testing::TestWithParam<CasoVerifica> { };

TEST_P(VerificaMCA, TextAndWarningByMode)
{
    ScopedFormatSettings formato(u',', u'.');
    const CasoVerifica &k = GetParam();
    PraticaMCA p;
    p.impostaImmobile({{"MODALITAVERIFICAMCA", k.modo}, {"VALORESTIMATOTOT", k.totale},
        {"VALOREMONOPARAMETRICO", k.monoparametrico}});
    int ordine = 0;
    for (const double c : k.corretti)
        p.comparabile(++ordine, {{"PREZZOCORRETTO", c}});
    // An excluded comparable and the subject both get a corrected price of 1. If either were
    // counted, the lowest price would drop to 1 and the spread would leave its limits in the cases
    // expected to pass.
    p.comparabile(++ordine, {{"PREZZOCORRETTO", 1}, {"INCLUDI", false}});
    p.subject({{"PREZZOCORRETTO", 1}});
    StatoMCA stato;
    stato.nComparabiliAttivi = int(k.corretti.size());
    const TestoValoreStimato t = TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, stato);
    EXPECT_EQ(t.cTesto, k.testo);
    EXPECT_EQ(t.lAvviso, k.avviso);
}

const std::vector<double> cUguali = {200000, 200000, 200000};
// Spread (209500 - 190000) / 190000 = 10,26 %, beyond the limit of 5.
const std::vector<double> cSparsi = {190000, 200000, 209500};

// The limit itself is still valid: 210000 against 200000 is exactly 5 % and passes, 210200 gives
// 5,1 and fails, 190000 gives -5 % and passes. The divergence from the monoparametric value keeps
// its sign, while the spread is measured from the lowest price to the highest and shown with two
// decimals.
INSTANTIATE_TEST_SUITE_P(Casi, VerificaMCA,
    testing::Values(CasoVerifica {"CinqueValida", "0", 210000, 200000, cUguali,
                        "Divergenza con stima monoparametrica 5% | Divergenza percentuale assoluta 0,00%", false},
        CasoVerifica {"CinqueVirgolaUno", "0", 210200, 200000, cUguali,
            cNonValida + "Divergenza con stima monoparametrica 5,1 | Divergenza percentuale assoluta 0,00%", true},
        CasoVerifica {
            "MenoCinqueValida", "1", 190000, 200000, cUguali, "Divergenza con stima monoparametrica -5%", false},
        CasoVerifica {"SpreadModo0", "0", 200000, 200000, cSparsi,
            cNonValida + "Divergenza con stima monoparametrica 0% | Divergenza percentuale assoluta 10,26%", true},
        CasoVerifica {"SpreadModo1", "1", 200000, 200000, cSparsi, "Divergenza con stima monoparametrica 0%", false},
        CasoVerifica {
            "SpreadModo2", "2", 200000, 200000, cSparsi, cNonValida + "Divergenza percentuale assoluta 10,26%", true},
        CasoVerifica {"MonoFuoriModo2", "2", 300000, 200000, cUguali, "Divergenza percentuale assoluta 0,00%", false},
        CasoVerifica {"Nessuna", "3", 300000, 200000, cSparsi, "", false},
        // A corrected price of 0 is passed over by the lowest: (250000 - 200000) / 200000.
        CasoVerifica {"ZeroNonEIlMinimo", "0", 200000, 200000, {0, 250000, 200000},
            cNonValida + "Divergenza con stima monoparametrica 0% | Divergenza percentuale assoluta 25,00%", true},
        CasoVerifica {"SenzaMonoparametrico", "0", 200000, 0, cSparsi, "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VerificaMCA, LowestPriceOfZeroOrLessSuppressesTheSpread)
{
    PraticaMCA p;
    p.impostaImmobile({{"VALORESTIMATOTOT", 200000}, {"VALOREMONOPARAMETRICO", 200000}});
    p.comparabile(1, {{"PREZZOCORRETTO", -5}});
    p.comparabile(2, {{"PREZZOCORRETTO", 250000}});
    // Only a price of 0 is passed over; a negative one does count as the lowest. It cannot serve
    // as the base of a percentage, so the spread disappears from the text.
    EXPECT_EQ(PrezzoCorrettoMinimo(&p.MCA, p.nIdImmobile), -5);
    EXPECT_EQ(PrezzoCorrettoMassimo(&p.MCA, p.nIdImmobile), 250000);
    EXPECT_EQ(
        TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto, "Divergenza con stima monoparametrica 0%");
    EXPECT_EQ(PrezzoCorrettoMassimo(nullptr, p.nIdImmobile), 0);
    // A dataset never created has no rows to read; like the null pointer above, it gives 0.
    ClientDataSet chiusa;
    EXPECT_EQ(PrezzoCorrettoMinimo(&chiusa, p.nIdImmobile), 0);
}

TEST(VerificaMCA, MinAndMaxLeaveTheWindowsRowAlone)
{
    PraticaMCA p;
    p.comparabile(1, {{"PREZZOCORRETTO", 100}});
    const int b = p.comparabile(2, {{"PREZZOCORRETTO", 300}});
    // The cursor is put on the second row, away from where a scan would start, so that a scan that
    // forgets to restore the position is noticed.
    p.MCA.locate("IDUNICO", {b});
    EXPECT_EQ(PrezzoCorrettoMinimo(&p.MCA, p.nIdImmobile), 100) << "the other property's row is not counted";
    EXPECT_EQ(PrezzoCorrettoMassimo(&p.MCA, p.nIdImmobile), 300);
    EXPECT_EQ(p.MCA.fieldByName("IDUNICO").asInteger(), b);
    // The search must neither drop the range nor move the cursor, as the same dataset is on
    // display.
    EXPECT_TRUE(p.MCA.hasRange());
}

TEST(VerificaMCA, SystemMessagesComeBeforeTheCheck)
{
    PraticaMCA p;
    p.impostaImmobile({{"VALORESTIMATOTOT", 300000}, {"VALOREMONOPARAMETRICO", 200000}});
    StatoMCA stato;
    // The values set above diverge by 50 %, which would normally raise the warning. The message
    // about the system takes the place of the check, so the warning stays off.
    stato.nComparabiliAttivi = 4;
    stato.lSistemaDiStimaApplicabile = false;
    const TestoValoreStimato t = TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, stato);
    EXPECT_EQ(t.cTesto,
        " Il calcolo dei prezzi marginali delle caratteristiche attraverso il sistema di stima, con quattro "
        "comparabili, deve essere uguale a tre");
    EXPECT_FALSE(t.lAvviso);

    // The first flag goes back to true so that the second message can only come from the error
    // flag.
    stato.lSistemaDiStimaApplicabile = true;
    stato.lErroreNelSistemaDiStima = true;
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, stato).cTesto,
        " Sistema di stima non risolvibile. Rivedere l'insieme delle caratteristiche e/o dei comparabili");
}

TEST(TestoValoreStimato, DirectComparison)
{
    ScopedFormatSettings formato(u',', u'.');
    PraticaMCA p;
    p.impostaDati({{"METODOLOGIA", 3}});
    p.impostaImmobile({{"VALORESTIMATOUNI", 1500}, {"COEFFGLOBALE", 1}, {"SUPCOMM", 100}, {"IMPORTOADEGUAMENTI", 5000},
        {"QUOTASTIMATADIVENDO", 1}, {"QUOTASTIMATADIVORE", 2}, {"VALORESTIMATOTOT", 72500}});
    // The share puts the amount in brackets: (1500 x 1 x 100 - 5000) x 1 / 2 = 72500.
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto,
        "= ( € 1.500,00 x 1,00 x m² 100,00 - € 5.000,00 ) x 1 / 2");

    // Each call changes only the fields it names; the others keep their values from above. With a
    // share of 1 / 1 both brackets and share vanish, and an improvement is added only when there
    // is one.
    p.impostaImmobile({{"QUOTASTIMATADIVORE", 1}, {"IMPORTOMIGLIORAMENTI", 250.5}});
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto,
        "= € 1.500,00 x 1,00 x m² 100,00 - € 5.000,00 + € 250,50");

    p.impostaImmobile({{"VALOREUNISINGOLAPARTICELLA", true}});
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto,
        "Valore totale ricavato da stima a m² per singola particella");

    // The flag is taken back first, so the empty text is due to the total of 0.
    p.impostaImmobile({{"VALOREUNISINGOLAPARTICELLA", false}, {"VALORESTIMATOTOT", 0}});
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto, "");

    p.impostaDati({{"METODOLOGIA", 4}});
    p.impostaImmobile({{"VALORESTIMATOTOT", 72500}, {"VALOREMONOPARAMETRICO", 70000}});
    EXPECT_EQ(TestoValoreStimatoTotale(p.IMMOBILI, p.DATI, &p.MCA, {}).cTesto, "") << "neither comparison selected";
}

struct CasoSistema {
    const char *name;
    // Names of the property's fields that get type "2", the one solved by the system of equations.
    std::vector<const char *> tipiDue;
    int n;
    bool risultato;
    QString messaggio;
};
VALTOR_PRINT_CASE_NAME(CasoSistema)

class VerificaSistemaMCA : public testing::TestWithParam<CasoSistema> { };

TEST_P(VerificaSistemaMCA, ChecksTheNumberOfComparables)
{
    // Has to exist before the call, since it collects the messages that would otherwise be shown
    // to the user.
    ScriptedPrompter prompter;
    PraticaMCA p;
    for (const char *campo : GetParam().tipiDue)
        p.impostaImmobile({{campo, "2"}});
    EXPECT_EQ(VerificaSistemaDiStima(p.IMMOBILI, GetParam().n), GetParam().risultato);
    EXPECT_EQ(
        prompter.messageTexts(), GetParam().messaggio.isEmpty() ? QStringList() : QStringList({GetParam().messaggio}));
}

// The characteristics of type 2 must be one fewer than the comparables: 2 with 3 passes, 2 with 4
// fails because three are needed. A single comparable has a message of its own. With no
// characteristic of type 2 the number is not checked, hence 7 passes.
INSTANTIATE_TEST_SUITE_P(Casi, VerificaSistemaMCA,
    testing::Values(CasoSistema {"NessunTipoDue", {}, 7, true, {}},
        CasoSistema {"DueConTre", {"TIPOCALCOLOPIANO", "TIPOCALCOLOLIB5"}, 3, true, {}},
        CasoSistema {"DueConQuattro", {"TIPOCALCOLOPIANO", "TIPOCALCOLOIMP"}, 4, false,
            "Il calcolo dei prezzi marginali delle caratteristiche attraverso il sistema di stima, con quattro "
            "comparabili, deve essere uguale a tre."},
        CasoSistema {"UnoConUno", {"TIPOCALCOLOSER"}, 1, false,
            "Il calcolo dei prezzi marginali delle caratteristiche attraverso il sistema di stima, con un solo "
            "comparabile, non è risolvibile."}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
