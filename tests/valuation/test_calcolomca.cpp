/*
 * Fills small properties in memory, recalculates their market comparison and compares the stored
 * fields with results worked out by hand. A test writes its inputs through PraticaMCA, calls
 * ricalcola and reads the fields back by row id, while FinestraRegistrata takes the place of the
 * window where the callbacks matter. Each read through campo or numero moves the current row of
 * MCA, so a field reference follows the cursor and has to be used before the next read. A few
 * tests call the helper functions for floors, levels, shared parameters and grid layout directly,
 * without a recalculation.
 */
#include "platform/core/formatsettings.h"
#include "praticamca.h"
#include "testsupport.h"
#include "valuation/matricemca.h"
#include "valuation/sistemastima.h"
#include "valuation/superficisecondarie.h"

#include <gtest/gtest.h>
#include <stdexcept>

using testmca::PraticaMCA;

namespace {

// Records what the recalculation asks of the window.
class FinestraRegistrata : public FinestraMCA {
public:
    // Holds the calls in the order they arrive, so a test can check the whole sequence as well as
    // the presence of one call.
    QStringList chiamate;
    LayoutGrigliaMCA layout;
    // Answers the question for the size of a surface group. Zero is the default, and a test
    // replaces the function to supply sizes or to throw in the middle of a recalculation.
    std::function<double(const QString &, int)> superfici = [](const QString &, int) { return 0.0; };

    void InizioAggiornamentoLayout() override { chiamate << "inizio"; }
    void FineAggiornamentoLayout() override { chiamate << "fine"; }
    void SetEventiTabelle(bool lAttiva) override { chiamate << (lAttiva ? "eventi on" : "eventi off"); }
    void AggiornaGrigliaMCA(const LayoutGrigliaMCA &l) override
    {
        layout = l;
        chiamate << "griglia";
    }
    // The call is recorded before the function runs, so it is in the list even when the function
    // throws.
    double GetSuperficiSecondarie(const QString &cGruppo, int nId) override
    {
        chiamate << "superfici " + cGruppo;
        return superfici(cGruppo, nId);
    }
    void FieldVALOREUNICOEFFChange(Field &f) override { chiamate << "catena " + f.name(); }
};

// The worked example. Valuation date 1 March 2024, half-yearly rate 3 %, subject of 100 m² on floor 2 with a
// lift. Four characteristics besides date and surface:
//   floor        type "7", 10 %       maintenance  type "1", through the level table (kind 2)
//   orientation  type "5", 3000 each  views        type "3", 2 %       plants  type "8", 12000 new, 10/40 years
// Levels of kind 2: row a -> 3, row b -> 2 (the columns hold the row ids).
//
//                      C1            C2            C3            subject
//   price              200000        300000        180000
//   date               1 Nov 2023    1 Jan 2024    1 Mar 2024    1 Mar 2024
//   surface            100           120           90            100
//   floor (lift)       1 lift        3 lift        2 no lift     2 lift
//   maintenance        b (2)         a (3)         b (2)         a (3)
//   orientation        1             2             3             2
//   views              1             0             2             1
//   plants             0             1             1             1
//
// Date: 122, 61 and 1 days counted -> 4, 2 and 0 months; marginal = price x 0,03 / 6 = 1000, 1500, 900;
//   prices 4000, 3000, 0.
// Unit prices 2000, 2500, 2000: sum 6500, minimum 2000 (the surface marginal price), mean 2166,67.
// Surface differentials 0, -20, 10 -> prices 0, -40000, 20000.
// Floor values 1, 3, 3 - 2 = 1 against 2: differentials 1, -1, 1. Type "7": C1 200000 x 10 % = 20000;
//   C2 300000 - 300000 / 1,1 = 27272,7273 -> 27273, price -27273; C3 18000.
// Maintenance values 2, 3, 2: ordered pairs (1,2) s = -0,2 t = 0,2; (2,1) s = 0,25 t = 0,25; (2,3) s = 0,25
//   t = 0,25; (3,2) s = -0,2 t = 0,2; ratio 0,9 / 4 = 0,225. Marginal 45000, 67500, 40500; differentials
//   1, 0, 1 -> prices 45000, 0, 40500.
// Orientation differentials 1, 0, -1 x 3000 -> 3000, 0, -3000.
// Views: 2 % of the price = 4000, 6000, 3600; differentials 0, 1, -1 -> 0, 6000, -3600.
// Plants: 12000 x (1 - 10/40) = 9000; differentials 1, 0, 0 -> 9000, 0, 0.
// Corrected prices:
//   C1 200000 + 4000 + 0      + 20000 + 45000 + 3000 + 0    + 9000 = 281000  (per m² 2810)
//   C2 300000 + 3000 - 40000  - 27273 + 0     + 0    + 6000 + 0    = 241727  (per m² 2014,39 -> 2014)
//   C3 180000 + 0    + 20000  + 18000 + 40500 - 3000 - 3600 + 0    = 251900  (per m² 2798,89 -> 2799)
// Sum 774627; estimated total and mean corrected price 774627 / 3 = 258209.
// Deviations 22791, -16482, -6309; in percent of 258209: 8,8266 -> 8,83, -6,3832 -> -6,38, -2,4434 -> -2,44.
// Single-parameter estimate 2166,6667 x 100 = 216666,67; unit value 258209 / 100 = 2582,09.
class EsempioMCA : public testing::Test {
protected:
    void SetUp() override
    {
        p.impostaDati({{"SAGGIOVARIAZIONESEMESTRALE", 3}});
        p.impostaImmobile({{"SUPCOMM", 100}, {"TIPOCALCOLOPIANO", "7"}, {"TIPOCALCOLOMAN", "1"},
            {"TIPOCALCOLOORI", "5"}, {"TIPOCALCOLOAFF", "3"}, {"TIPOCALCOLOIMP", "8"}});
        // The level rows come first because the comparables and the subject store the row id as
        // text in STATOMANUTENZIONE. Id a leads to the value 3 and id b to the value 2.
        const int a = p.livello(2, 3);
        const int b = p.livello(2, 2);
        const QString A = QString::number(a), B = QString::number(b);
        // The percentages, prices and ages every comparable shares.
        auto comparabile = [&](int nOrdine, PraticaMCA::Valori valori) {
            // The argument is a copy, so the shared values can be added to it without touching the
            // lists of the other comparables.
            valori.insert(valori.end(),
                {{"PERCENTUALEPIANO", 10}, {"PREZZOMARGINALEORIENTAMENTO", 3000}, {"PERCENTUALEAFFACCI", 2},
                    {"PREZZONUOVOIMPIANTI", 12000}, {"VETUSTAIMPIANTI", 10}, {"VITAIMPIANTI", 40}});
            return p.comparabile(nOrdine, valori);
        };
        c1 = comparabile(1,
            {{"DESCRIZIONE", "C1"}, {"PREZZO", 200000}, {"DATA", QDate(2023, 11, 1)}, {"SUPERFICIE", 100},
                {"LIVELLODIPIANO", "1"}, {"ASCENSORE", true}, {"STATOMANUTENZIONE", B}, {"ORIENTAMENTO", "1"},
                {"AFFACCI", "1"}, {"IMPIANTI", "0"}});
        c2 = comparabile(2,
            {{"DESCRIZIONE", "C2"}, {"PREZZO", 300000}, {"DATA", QDate(2024, 1, 1)}, {"SUPERFICIE", 120},
                {"LIVELLODIPIANO", "3"}, {"ASCENSORE", true}, {"STATOMANUTENZIONE", A}, {"ORIENTAMENTO", "2"},
                {"AFFACCI", "0"}, {"IMPIANTI", "1"}});
        c3 = comparabile(3,
            {{"DESCRIZIONE", "C3"}, {"PREZZO", 180000}, {"DATA", QDate(2024, 3, 1)}, {"SUPERFICIE", 90},
                {"LIVELLODIPIANO", "2"}, {"ASCENSORE", false}, {"STATOMANUTENZIONE", B}, {"ORIENTAMENTO", "3"},
                {"AFFACCI", "2"}, {"IMPIANTI", "1"}});
        // The subject gets no surface here: the recalculation must take the 100 from SUPCOMM of
        // the property, which the test of all prices checks.
        s = p.subject({{"DATA", QDate(2024, 3, 1)}, {"LIVELLODIPIANO", "2"}, {"ASCENSORE", true},
            {"STATOMANUTENZIONE", A}, {"ORIENTAMENTO", "2"}, {"AFFACCI", "1"}, {"IMPIANTI", "1"}});
    }

    PraticaMCA p;
    int c1 = 0, c2 = 0, c3 = 0, s = 0;
};

TEST_F(EsempioMCA, EveryPriceMatchesTheHandComputation)
{
    // The explanation text of the maintenance ratio is compared literally, with a comma as decimal
    // separator, so the result must not depend on the settings of the machine.
    ScopedFormatSettings formato(u',', u'.');
    p.ricalcola();

    struct Atteso {
        const char *campo;
        double c1, c2, c3;
    };
    // The rows follow the calculation from the inputs to the deviations, so the first failing row
    // is the place to look and later failures may just follow from it. Equality is exact because
    // the fields store rounded values, such as 27273 for 27272.7273.
    const Atteso attesi[] = {
        {"INDICEINCLUSI", 1, 2, 3},
        {"DIFFERENZIALEDATA", 4, 2, 0},
        {"PREZZOMARGINALEDATA", 1000, 1500, 900},
        {"PREZZODATA", 4000, 3000, 0},
        {"PREZZOUNITARIO", 2000, 2500, 2000},
        {"DIFFERENZIALESUPERFICIE", 0, -20, 10},
        {"PREZZOMARGINALESUPERFICIE", 2000, 2000, 2000},
        {"PREZZOSUPERFICIE", 0, -40000, 20000},
        {"VALOREPIANO", 1, 3, 1},
        {"DIFFERENZIALEPIANO", 1, -1, 1},
        {"PREZZOMARGINALEPIANO", 20000, 27273, 18000},
        {"PREZZOPIANO", 20000, -27273, 18000},
        {"VALORESTATOMANUTENZIONE", 2, 3, 2},
        {"DIFFERENZIALEMANUTENZIONE", 1, 0, 1},
        {"RAPPORTOMERCANTILEMANUTENZIONE", 0.225, 0.225, 0.225},
        {"PREZZOMARGINALEMANUTENZIONE", 45000, 67500, 40500},
        {"PREZZOSTATOMANUTENZIONE", 45000, 0, 40500},
        {"DIFFERENZIALEORIENTAMENTO", 1, 0, -1},
        {"PREZZOORIENTAMENTO", 3000, 0, -3000},
        {"PREZZOMARGINALEAFFACCI", 4000, 6000, 3600},
        {"PREZZOAFFACCI", 0, 6000, -3600},
        {"PREZZOMARGINALEIMPIANTI", 9000, 9000, 9000},
        {"PREZZOIMPIANTI", 9000, 0, 0},
        {"PREZZOCORRETTO", 281000, 241727, 251900},
        {"PREZZOCORRETTOUNITARIO", 2810, 2014, 2799},
        {"PREZZOCORRETTOMEDIO", 258209, 258209, 258209},
        {"SCARTOASSOLUTO", 22791, -16482, -6309},
        {"SCARTOPERCENTUALE", 8.83, -6.38, -2.44},
    };
    for (const Atteso &a : attesi) {
        EXPECT_EQ(p.numero(c1, a.campo), a.c1) << a.campo << " C1";
        EXPECT_EQ(p.numero(c2, a.campo), a.c2) << a.campo << " C2";
        EXPECT_EQ(p.numero(c3, a.campo), a.c3) << a.campo << " C3";
    }
    EXPECT_TRUE(p.campo(c1, "VALOREIMMOBILESISTEMASTIMA").isNull()) << "no characteristic of type 2";
    // The text has several lines and the last one holds the result: the four ratios 0.2, 0.25,
    // 0.25 and 0.2 add up to 0.9, divided by 4.
    EXPECT_EQ(
        p.campo(c1, "CALCOLORMMANUTENZIONE").asString().section("\r\n", -1), "Rapporto mercantile: 0,9/4 = 0,225");

    EXPECT_EQ(p.numero(s, "SUPERFICIE"), 100);
    EXPECT_EQ(p.numero(s, "VALOREPIANO"), 2);
    EXPECT_EQ(p.numero(s, "VALORESTATOMANUTENZIONE"), 3);
    // The subject shares the table with the comparables but gets no number, and the field stays
    // null.
    EXPECT_TRUE(p.campo(s, "INDICEINCLUSI").isNull());

    EXPECT_EQ(p.immobile("VALORESTIMATOTOT"), 258209);
    EXPECT_EQ(p.immobile("VALOREMONOPARAMETRICO"), 216666.67);
    EXPECT_EQ(p.immobile("VALORESTIMATOUNI"), 2582.09);
    EXPECT_EQ(p.immobile("VALORESTIMATOUNICOEFF"), 2582.09);
    EXPECT_EQ(p.stato.nComparabiliAttivi, 3);
    // The system counts as applicable here although no characteristic uses type 2, so this flag
    // alone does not tell that a system was solved.
    EXPECT_TRUE(p.stato.lSistemaDiStimaApplicabile);
    EXPECT_FALSE(p.stato.lErroreNelSistemaDiStima);
}

// The recalculation writes its results into the rows it reads, so a result wrongly taken as input
// would drift from run to run. Comparing the bytes of the table covers every field at once.
TEST_F(EsempioMCA, ARunAgainChangesNothing)
{
    p.ricalcola();
    const QByteArray prima = p.MCA.saveToBytes(PacketFormat::Binary);
    p.ricalcola();
    EXPECT_EQ(p.MCA.saveToBytes(PacketFormat::Binary), prima);
}

TEST_F(EsempioMCA, TheBracketClosesAndTheChainRuns)
{
    FinestraRegistrata finestra;
    p.campo(c2, "PREZZO");
    // Sets the table up as a window would have it, limited to the property and standing on the
    // second comparable. The recalculation goes through all the rows and must bring the cursor
    // back to this one.
    p.MCA.setRange({p.nIdImmobile}, {p.nIdImmobile});
    p.MCA.locate("IDUNICO", {c2});
    p.ricalcola(finestra);
    // The pairs are nested: table events go off after the layout update begins and come on again
    // before it ends. The grid and the chain from the estimated total run in between, while events
    // are off. No surface call appears because no group is set.
    EXPECT_EQ(finestra.chiamate,
        QStringList({"inizio", "eventi off", "griglia", "catena VALORESTIMATOTOT", "eventi on", "fine"}));
    EXPECT_EQ(p.MCA.fieldByName("IDUNICO").asInteger(), c2) << "the current row is restored";
    EXPECT_FALSE(p.MCA.controlsDisabled());
    EXPECT_EQ(p.MCA.state(), DataSetState::Browse);
}

TEST_F(EsempioMCA, AFailureStillClosesTheBracket)
{
    FinestraRegistrata finestra;
    // The error comes from inside a callback, when the recalculation has already opened its
    // bracket and begun to edit a row.
    finestra.superfici = [](const QString &, int) -> double { throw std::runtime_error("guasto"); };
    // Without a group name the window is not asked for a size, and the function that throws would
    // not be reached.
    p.impostaImmobile({{"GRUPPOSUPSEC1", "BALCONE"}});
    EXPECT_THROW(p.ricalcola(finestra), std::runtime_error);
    // Just the last two calls are compared, because what is recorded before them depends on how
    // far the run got.
    EXPECT_EQ(finestra.chiamate.mid(finestra.chiamate.size() - 2), QStringList({"eventi on", "fine"}));
    EXPECT_FALSE(p.MCA.controlsDisabled());
    EXPECT_EQ(p.MCA.state(), DataSetState::Browse) << "the half-written row is given up";
}

TEST_F(EsempioMCA, OtherMethodsKeepTheirTotal)
{
    FinestraRegistrata finestra;
    // With this method the total of the property belongs to another calculation. The comparison
    // must leave total and unit value as they are and must not start the chain from them, yet
    // still write its own single-parameter estimate.
    p.impostaDati({{"METODOLOGIA", 1}});
    p.impostaImmobile({{"VALORESTIMATOTOT", 123}, {"VALORESTIMATOUNI", 4}});
    p.ricalcola(finestra);
    EXPECT_EQ(p.immobile("VALORESTIMATOTOT"), 123);
    EXPECT_EQ(p.immobile("VALORESTIMATOUNI"), 4);
    EXPECT_EQ(p.immobile("VALOREMONOPARAMETRICO"), 216666.67) << "the comparison's own estimate is written";
    EXPECT_FALSE(finestra.chiamate.contains("catena VALORESTIMATOTOT"));
}

TEST_F(EsempioMCA, AnExcludedComparableShowsZeroAndKeepsItsInputs)
{
    // Type 5 makes the marginal price of the free characteristic an input. It therefore has to
    // survive the exclusion, while the calculated prices of the row go to zero.
    p.impostaImmobile({{"TIPOCALCOLOLIB1", "5"}});
    // Called just to move to the row of C2. The edit below works on the current row.
    p.campo(c2, "INCLUDI");
    p.MCA.edit();
    p.MCA.fieldByName("INCLUDI").setAsBoolean(false);
    p.MCA.fieldByName("PREZZOMARGINALELIBERO1").setAsFloat(700);
    p.MCA.post();
    p.ricalcola();

    EXPECT_TRUE(p.campo(c2, "INDICEINCLUSI").isNull());
    EXPECT_EQ(p.numero(c3, "INDICEINCLUSI"), 2) << "numbered without gaps";
    for (const char *cCampo : {"PREZZODATA", "PREZZOUNITARIO", "PREZZOSUPERFICIE", "PREZZOMARGINALEPIANO",
             "PREZZOPIANO", "PREZZOSTATOMANUTENZIONE", "PREZZOCORRETTO", "PREZZOCORRETTOUNITARIO",
             "PREZZOCORRETTOMEDIO", "SCARTOASSOLUTO", "SCARTOPERCENTUALE", "VALOREPIANO"})
        EXPECT_EQ(p.numero(c2, cCampo), 0) << cCampo;
    EXPECT_EQ(p.numero(c2, "PREZZOMARGINALELIBERO1"), 700) << "free characteristics keep their marginal price";
    EXPECT_EQ(p.numero(c2, "PREZZO"), 300000);
    EXPECT_FALSE(p.campo(c2, "STATOMANUTENZIONE").asString().isEmpty());
    EXPECT_EQ(p.stato.nComparabiliAttivi, 2);
    // The expected total comes from the stored corrected prices, because leaving C2 out changes
    // more than the divisor: the maintenance ratio of the other two is also worked out without it.
    EXPECT_EQ(p.immobile("VALORESTIMATOTOT"), (p.numero(c1, "PREZZOCORRETTO") + p.numero(c3, "PREZZOCORRETTO")) / 2);
}

TEST(NumerazioneMCA, IncludedComparablesInDisplayOrder)
{
    PraticaMCA p;
    // The rows are added in another order than ORDINE, and one comes after the subject. Numbering
    // by insertion would give a the 1, while by ORDINE c gets 1, the excluded b is skipped, a gets
    // 2 and d gets 3.
    const int a = p.comparabile(5, {});
    const int b = p.comparabile(2, {{"INCLUDI", false}});
    const int c = p.comparabile(1, {});
    const int s = p.subject({});
    const int d = p.comparabile(7, {});
    p.ricalcola();
    EXPECT_EQ(p.campo(c, "INDICEINCLUSI").asInteger(), 1);
    EXPECT_TRUE(p.campo(b, "INDICEINCLUSI").isNull());
    EXPECT_EQ(p.campo(a, "INDICEINCLUSI").asInteger(), 2);
    EXPECT_EQ(p.campo(d, "INDICEINCLUSI").asInteger(), 3);
    EXPECT_TRUE(p.campo(s, "INDICEINCLUSI").isNull());
    EXPECT_EQ(p.stato.nComparabiliAttivi, 3);
}

TEST(InizializzaComparabiliMCA, SeedsThreeComparablesAndTheSubject)
{
    PraticaMCA p;
    ASSERT_TRUE(InizializzaComparabiliMCA(p.MCA, p.nIdImmobile));
    ASSERT_EQ(p.MCA.recordCount(), 4);
    QStringList righe;
    // The rows are read in the order of the table itself, so the expected list also proves that
    // the subject, with ORDINE 99999, comes after the comparables.
    for (p.MCA.first(); !p.MCA.eof(); p.MCA.next())
        righe << QString("%1|%2|%3|%4|%5")
                     .arg(p.MCA.fieldByName("DESCRIZIONE").asString())
                     .arg(p.MCA.fieldByName("SUBJECT").asInteger())
                     .arg(p.MCA.fieldByName("ORDINE").asInteger())
                     .arg(p.MCA.fieldByName("INCLUDI").asBoolean())
                     .arg(p.MCA.fieldByName("IDIMMOBILE").asInteger() == p.nIdImmobile);
    EXPECT_EQ(righe,
        QStringList({"COMPARABLE 1|0|1|1|1", "COMPARABLE 2|0|2|1|1", "COMPARABLE 3|0|3|1|1", "SUBJECT|1|99999|1|1"}));
    // The function reports whether it added rows. The second call finds four and must not add
    // another set.
    EXPECT_FALSE(InizializzaComparabiliMCA(p.MCA, p.nIdImmobile)) << "a property with rows is left alone";
    EXPECT_EQ(p.MCA.recordCount(), 4);
}

TEST(ValoriDefaultMCA, NewPropertySettings)
{
    // The settings are read straight after construction, with no recalculation, so they are the
    // starting values that the other tests build on when they set just a few types.
    PraticaMCA p;
    auto t = [&](const char *c) { return p.IMMOBILI.fieldByName(c).asString(); };
    EXPECT_EQ(t("TIPOCALCOLOPIANO"), "7");
    EXPECT_EQ(t("TIPOCALCOLOMAN"), "4");
    for (const char *c :
        {"TIPOCALCOLOORI", "TIPOCALCOLOAFF", "TIPOCALCOLOPAN", "TIPOCALCOLOSER", "TIPOCALCOLOIMP", "TIPOCALCOLOLIB1",
            "TIPOCALCOLOLIB5", "TIPOCALCOLOSUPSEC1", "TIPOCALCOLOSUPSEC5", "TIPOCALCOLOSUPEXT", "MODALITAVERIFICAMCA"})
        EXPECT_EQ(t(c), "0") << c;
    EXPECT_EQ(t("TIPOLOGIAIMMOBILEMCA"), "1");
    EXPECT_EQ(t("ETICHETTALIB3"), "Caratteristica libera 3:");
    EXPECT_EQ(t("ETICHETTASUPSEC2"), "Superficie secondaria 2:");
    // No position has been chosen yet, and that is stored as null and not as 0.
    EXPECT_TRUE(p.IMMOBILI.fieldByName("ORDINECALCOLOPIANO").isNull());
    // A denominator of 1 makes the share a whole, so an untouched property is valued in full.
    EXPECT_EQ(p.IMMOBILI.fieldByName("QUOTASTIMATADIVORE").asInteger(), 1);
}

// Pairs the number written to a field with the number expected back from it.
struct CasoArrotondamento {
    const char *name;
    const char *campo;
    double scritto;
    double letto;
};
VALTOR_PRINT_CASE_NAME(CasoArrotondamento)

class ArrotondamentoMCA : public testing::TestWithParam<CasoArrotondamento> { };

// There is no recalculation between writing and reading, so the rounding seen here is done by the
// field when it stores the value.
TEST_P(ArrotondamentoMCA, StoresTheFieldsDecimals)
{
    PraticaMCA p;
    const int c = p.comparabile(1, {{GetParam().campo, GetParam().scritto}});
    EXPECT_EQ(p.numero(c, GetParam().campo), GetParam().letto);
}

// Halves go away from zero on both sides: 1234.5 becomes 1235 and -1234.5 becomes -1235, where
// rounding to the even digit would give 1234. The number of decimals depends on the field: none
// for prices, two for surfaces and four for ratios.
INSTANTIATE_TEST_SUITE_P(Casi, ArrotondamentoMCA,
    testing::Values(CasoArrotondamento {"Prezzo", "PREZZO", 1234.56, 1235},
        CasoArrotondamento {"UnitarioMezzo", "PREZZOUNITARIO", 1234.5, 1235},
        CasoArrotondamento {"UnitarioMezzoNegativo", "PREZZOUNITARIO", -1234.5, -1235},
        CasoArrotondamento {"Superficie", "SUPERFICIE", 80.125, 80.13},
        CasoArrotondamento {"Rapporto", "RAPPORTOSTRUMENTALE", 0.123456, 0.1235}),
    [](const auto &info) { return std::string(info.param.name); });

// One edited parameter under one calculation type. The type is stored in campoTipo on the
// property, and condiviso tells whether that type makes the parameter common to the comparables.
struct CasoCondiviso {
    const char *name;
    const char *campo;
    const char *campoTipo;
    const char *tipo;
    bool condiviso;
    bool incluso = true; // the second comparable (shared values reach excluded ones too)
};
VALTOR_PRINT_CASE_NAME(CasoCondiviso)

class CondivisoMCA : public testing::TestWithParam<CasoCondiviso> { };

TEST_P(CondivisoMCA, SpreadsToEveryComparable)
{
    const CasoCondiviso &k = GetParam();
    PraticaMCA p;
    p.impostaImmobile({{k.campoTipo, k.tipo}});
    const int a = p.comparabile(1, {});
    const int b = p.comparabile(2, {{"INCLUDI", k.incluso}});
    // The 9 on the subject shows both outcomes: it is cleared when the parameter is shared and
    // stays when it is not.
    const int s = p.subject({{k.campo, 9}});
    Field &f = p.campo(a, k.campo);
    // The reference f follows the cursor, so the edit must happen while row a is current.
    p.MCA.edit();
    f.setAsFloat(5);
    p.MCA.post();

    QVariant valore;
    // The value is handed back in both cases, so a caller has to go by the result of the function
    // and not by whether a value is present.
    EXPECT_EQ(ParametroCondivisoMCA(p.IMMOBILI, &f, valore), k.condiviso);
    EXPECT_EQ(valore.toDouble(), 5);

    // The sender's value is read from the current row, so the cursor has to stand on the edited
    // comparable when the recalculation starts.
    p.campo(a, k.campo);
    p.ricalcola(&p.MCA.fieldByName(k.campo));
    if (k.condiviso) {
        EXPECT_EQ(p.numero(b, k.campo), 5);
        EXPECT_TRUE(p.campo(s, k.campo).isNull()) << "cleared on the subject";
    } else {
        // The other comparable may hold nothing or a calculated value here, so the check is just
        // that the 5 was not copied to it.
        EXPECT_NE(p.numero(b, k.campo), 5);
        EXPECT_EQ(p.numero(s, k.campo), 9);
    }
}

// The same type number does not mean the same for each characteristic: type 7 shares the
// percentage of the floor but not that of maintenance, and type 4 shares the unit price of floor
// and plants but not of a free characteristic. Whole marginal prices are shared with type 5 and
// stay separate with type 4. Two of the cases exclude the second comparable.
INSTANTIATE_TEST_SUITE_P(Casi, CondivisoMCA,
    testing::Values(
        CasoCondiviso {"PercentualeManutenzione3", "PERCENTUALEMANUTENZIONE", "TIPOCALCOLOMAN", "3", true, false},
        CasoCondiviso {"PercentualeManutenzione6", "PERCENTUALEMANUTENZIONE", "TIPOCALCOLOMAN", "6", true},
        CasoCondiviso {"PercentualeManutenzione7", "PERCENTUALEMANUTENZIONE", "TIPOCALCOLOMAN", "7", false},
        CasoCondiviso {"PercentualePiano7", "PERCENTUALEPIANO", "TIPOCALCOLOPIANO", "7", true},
        CasoCondiviso {"PercentualeSupSec2", "PERCENTUALESUPSEC2", "TIPOCALCOLOSUPSEC2", "6", true, false},
        CasoCondiviso {"UnitarioPiano4", "PREZZOMARGINALEUNIPIANO", "TIPOCALCOLOPIANO", "4", true},
        CasoCondiviso {"UnitarioImpianti4", "PREZZOMARGINALEUNIIMPIANTI", "TIPOCALCOLOIMP", "4", true},
        CasoCondiviso {"UnitarioLibero4", "PREZZOMARGINALEUNILIBERO1", "TIPOCALCOLOLIB1", "4", false},
        CasoCondiviso {"MarginaleOrientamento5", "PREZZOMARGINALEORIENTAMENTO", "TIPOCALCOLOORI", "5", true},
        CasoCondiviso {"MarginaleOrientamento4", "PREZZOMARGINALEORIENTAMENTO", "TIPOCALCOLOORI", "4", false},
        CasoCondiviso {"MarginaleLibero5", "PREZZOMARGINALELIBERO5", "TIPOCALCOLOLIB5", "5", true},
        CasoCondiviso {"MarginaleSupExt5", "PREZZOMARGINALESUPEXT", "TIPOCALCOLOSUPEXT", "5", true},
        CasoCondiviso {"Prezzo", "PREZZO", "TIPOCALCOLOMAN", "5", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CondivisoMCA, NoSenderIsNoParameter)
{
    PraticaMCA p;
    // Starts with a value other than 0 to show that the output is reset when there is no sender.
    QVariant valore = 3;
    EXPECT_FALSE(ParametroCondivisoMCA(p.IMMOBILI, nullptr, valore));
    EXPECT_EQ(valore.toInt(), 0);
}

struct CasoData {
    const char *name;
    QDate comparabile;
    QDate subject;
    int mesi;
    bool lDate = true; // both dates set
};
VALTOR_PRINT_CASE_NAME(CasoData)

class DataMCA : public testing::TestWithParam<CasoData> { };

// With a half-yearly rate of 3 % a price of 200000 changes by 200000 x 0.03 / 6 = 1000 a month.
// When a date is not set, both the months and this marginal price are 0.
TEST_P(DataMCA, MonthsAndPriceOfTheDate)
{
    PraticaMCA p;
    p.impostaDati({{"SAGGIOVARIAZIONESEMESTRALE", 3}});
    const int c = p.comparabile(1, {{"PREZZO", 200000}, {"DATA", GetParam().comparabile}});
    p.subject({{"DATA", GetParam().subject}});
    p.ricalcola();
    EXPECT_EQ(p.numero(c, "DIFFERENZIALEDATA"), GetParam().mesi);
    const double marginale = GetParam().lDate ? 1000 : 0;
    EXPECT_EQ(p.numero(c, "PREZZOMARGINALEDATA"), marginale);
    EXPECT_EQ(p.numero(c, "PREZZODATA"), marginale * GetParam().mesi);
}

// The step from one month to two lies between 44 and 45 days apart. From 17 January to 1 March
// 2020 there are 14 + 29 + 1 = 44 days, which give 1 month, and one day more gives 2. The order of
// the two dates does not matter, as the count has no sign. 30 December 1899 is the zero of the
// date type and counts as not set.
INSTANTIATE_TEST_SUITE_P(Casi, DataMCA,
    testing::Values(CasoData {"CinquantunoGiorni", QDate(2020, 1, 10), QDate(2020, 3, 1), 2},
        CasoData {"QuarantacinqueGiorni", QDate(2020, 1, 16), QDate(2020, 3, 1), 2},
        CasoData {"QuarantaquattroGiorni", QDate(2020, 1, 17), QDate(2020, 3, 1), 1},
        CasoData {"ComparabileDopo", QDate(2020, 3, 1), QDate(2020, 1, 10), 2},
        CasoData {"QuattroMesi", QDate(2020, 1, 1), QDate(2020, 5, 1), 4},
        CasoData {"SenzaDataSubject", QDate(2020, 1, 1), QDate(), 0, false},
        CasoData {"DataZero", QDate(1899, 12, 30), QDate(2020, 1, 1), 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct CasoPiano {
    const char *name;
    const char *livello;
    bool ascensore, ultimo, attico;
    double valore;
};
VALTOR_PRINT_CASE_NAME(CasoPiano)

class PianoMCA : public testing::TestWithParam<CasoPiano> { };

TEST_P(PianoMCA, FloorValue)
{
    PraticaMCA p;
    p.livello(3, 7); // a panorama level with id 1: floors do not see it
    const int c = p.comparabile(1,
        {{"LIVELLODIPIANO", GetParam().livello}, {"ASCENSORE", GetParam().ascensore},
            {"ULTIMOPIANO", GetParam().ultimo}, {"ATTICO", GetParam().attico}});
    // ValoreLivelloPiano reads the current row, so the cursor is moved to the comparable first.
    p.campo(c, "LIVELLODIPIANO");
    EXPECT_EQ(ValoreLivelloPiano(p.MCA, &p.LIVELLI), GetParam().valore);
}

// Without a lift, floors 2, 3 and 4 are worth 3 minus the floor, which gives 1, 0 and -1, while
// floor 1 keeps its 1. With a lift the floor counts as it is, a top floor adds 0.5 and a penthouse
// adds 1 instead, so floor 3 gives 3.5 or 4. Without a lift the top floor adds nothing. The text
// may have blanks around it, and its decimals are cut, so 2,9 counts as 2.
INSTANTIATE_TEST_SUITE_P(Casi, PianoMCA,
    testing::Values(CasoPiano {"TreSenzaAscensore", "3", false, false, false, 0},
        CasoPiano {"DueSenzaAscensore", "2", false, false, false, 1},
        CasoPiano {"QuattroSenzaAscensore", "4", false, false, false, -1},
        CasoPiano {"UnoSenzaAscensore", "1", false, false, false, 1},
        CasoPiano {"TreUltimoPiano", "3", true, true, false, 3.5}, CasoPiano {"TreAttico", "3", true, true, true, 4},
        CasoPiano {"TreConAscensore", "3", true, false, false, 3},
        CasoPiano {"UltimoSenzaAscensore", "3", false, true, false, 0},
        CasoPiano {"TestoTollerante", " 2,9 ", true, false, false, 2}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LivelliMCA, LevelRowsOfTheKindOrTheNumberItself)
{
    PraticaMCA p;
    // The lookup needs both the kind and the row id. If no row fits, the number passed in is
    // itself the value, which lets a field hold either a level id or a plain number.
    const int piano = p.livello(1, 5);
    p.livello(6, 4);
    EXPECT_EQ(ValoreLivelloCaratteristica(&p.LIVELLI, 1, piano), 5);
    EXPECT_EQ(ValoreLivelloCaratteristica(&p.LIVELLI, 2, piano), piano) << "another kind";
    EXPECT_EQ(ValoreLivelloCaratteristica(&p.LIVELLI, 1, 2.5), 2.5);
    EXPECT_EQ(ValoreLivelloCaratteristica(nullptr, 1, piano), piano);
    // The range hides the row of kind 1, so the lookup can succeed just by looking past it.
    p.LIVELLI.setRange({6}, {6});
    EXPECT_EQ(ValoreLivelloCaratteristica(&p.LIVELLI, 1, piano), 5) << "a range on the level table is lifted";
}

TEST(LivelliMCA, ServicesPlantsAndSurfacesHaveKindsOfTheirOwn)
{
    PraticaMCA p;
    p.impostaImmobile({{"TIPOCALCOLOSER", "5"}, {"TIPOCALCOLOIMP", "5"}, {"TIPOCALCOLOSUPSEC2", "6"}});
    const int servizi = p.livello(17, 4);
    const int impianti = p.livello(18, 6);
    const int balcone = p.livello(12, 8.5);
    const int esterna = p.livello(16, 25);
    const QString s = QString::number(servizi), i = QString::number(impianti);
    // The services id is also put into the plants field. It is no level of kind 18, so there it
    // counts as a plain number. Both secondary groups get the same balcony id, but just group 2
    // has a type set, so group 1 stays at 0. The external area is read although its type is still
    // 0.
    const int c = p.comparabile(1,
        {{"SERVIZI", s}, {"IMPIANTI", s}, {"SUPSEC2", QString::number(balcone)}, {"SUPSEC1", QString::number(balcone)},
            {"SUPEXT", QString::number(esterna)}});
    // The subject has it the other way round, with the plants id in both fields, so each of the
    // two kinds is tested once as a hit and once as a miss.
    const int subject = p.subject({{"SERVIZI", i}, {"IMPIANTI", i}});
    p.ricalcola();
    EXPECT_EQ(p.numero(c, "VALORESERVIZI"), 4);
    EXPECT_EQ(p.numero(c, "VALOREIMPIANTI"), servizi) << "a services level is no plants level";
    EXPECT_EQ(p.numero(subject, "VALOREIMPIANTI"), 6);
    EXPECT_EQ(p.numero(subject, "VALORESERVIZI"), impianti);
    EXPECT_EQ(p.numero(c, "VALORESUPSEC2"), 8.5);
    EXPECT_EQ(p.numero(c, "VALORESUPSEC1"), 0) << "group 1 is off";
    EXPECT_EQ(p.numero(c, "VALORESUPEXT"), 25);
}

TEST(LivelliMCA, FreeCharacteristicsReadDecimalsOnlyForPercentTypes)
{
    // The same text 2,5 gives 2.5 with types 3 and 7 but is cut to 2 with type 1. Each type gets
    // its own tables, so no value from the previous pass is left over.
    for (const auto &[tipo, valore] : {std::pair {"3", 2.5}, std::pair {"1", 2.0}, std::pair {"7", 2.5}}) {
        PraticaMCA p;
        p.impostaImmobile({{"TIPOCALCOLOLIB1", tipo}});
        const int c = p.comparabile(1, {{"LIBERO1", "2,5"}});
        p.ricalcola();
        EXPECT_EQ(p.numero(c, "VALORELIBERO1"), valore) << tipo;
    }
}

// Each pair is the price and the surface of one comparable, in display order, and minimo is the
// lowest unit price expected from them.
struct CasoMinimo {
    const char *name;
    std::vector<std::pair<double, double>> prezziSuperfici;
    double minimo;
};
VALTOR_PRINT_CASE_NAME(CasoMinimo)

class MinimoMCA : public testing::TestWithParam<CasoMinimo> { };

TEST_P(MinimoMCA, SurfaceMarginalPriceIsTheLowestUnitPrice)
{
    PraticaMCA p;
    std::vector<int> id;
    int ordine = 0;
    for (const auto &[prezzo, superficie] : GetParam().prezziSuperfici)
        id.push_back(p.comparabile(++ordine, {{"PREZZO", prezzo}, {"SUPERFICIE", superficie}}));
    p.ricalcola();
    // The marginal price of the surface is common to the comparables, so the first row is enough
    // to check it.
    EXPECT_EQ(p.numero(id[0], "PREZZOMARGINALESUPERFICIE"), GetParam().minimo);
}

// The order of the comparables counts when a price is 0. A zero at the start is replaced by the
// next unit price, so 0, 1500, 1400 gives 1400, but a zero that comes later is taken as the
// lowest, so 1500, 0 gives 0. A comparable without surface has no unit price and is passed over.
INSTANTIATE_TEST_SUITE_P(Casi, MinimoMCA,
    testing::Values(CasoMinimo {"ZeroPoiMinore", {{0, 100}, {150000, 100}, {140000, 100}}, 1400},
        CasoMinimo {"ZeroDopo", {{150000, 100}, {0, 100}}, 0},
        CasoMinimo {"SenzaSuperficieFuori", {{100000, 0}, {150000, 100}}, 1500}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MinimoMCA, AComparableWithoutSurfaceKeepsItsUnitPriceAndStaysOutOfTheMean)
{
    PraticaMCA p;
    // The 777 shows that the field is left alone: without a surface there is nothing to divide by,
    // so the old unit price stays and does not enter the sum.
    const int a = p.comparabile(1, {{"PREZZO", 100000}, {"SUPERFICIE", 0}, {"PREZZOUNITARIO", 777}});
    p.comparabile(2, {{"PREZZO", 300000}, {"SUPERFICIE", 100}});
    p.impostaImmobile({{"SUPCOMM", 100}});
    p.subject({});
    p.ricalcola();
    EXPECT_EQ(p.numero(a, "PREZZOUNITARIO"), 777);
    EXPECT_EQ(p.immobile("VALOREMONOPARAMETRICO"), 150000) << "sum 3000 over both included: 1500 x 100";
}

TEST(SuperficiMCA, SecondaryGroupsUseThisRunsSurfacePrice)
{
    PraticaMCA p;
    p.impostaImmobile({{"SUPCOMM", 100}, {"TIPOCALCOLOSUPSEC1", "6"}, {"GRUPPOSUPSEC1", "BALCONE"}});
    const int c
        = p.comparabile(1, {{"PREZZO", 200000}, {"SUPERFICIE", 100}, {"SUPSEC1", "6"}, {"PERCENTUALESUPSEC1", 50}});
    const int s = p.subject({});
    FinestraRegistrata finestra;
    // The subject is asked for with id 0. Any other question gets -1, which would show up in the
    // differential. Here the subject's 10 less the typed 6 gives 4, and 4 x 1000 = 4000.
    finestra.superfici = [](const QString &g, int nId) { return g == "BALCONE" && nId == 0 ? 10.0 : -1.0; };
    p.ricalcola(finestra);
    EXPECT_EQ(p.campo(s, "SUPSEC1").asString(), "10");
    EXPECT_EQ(p.numero(c, "DIFFERENZIALESUPSEC1"), 4);
    // The percentage applies to the lowest unit price, so that price must be worked out before the
    // secondary groups. In the opposite order the first run would find no unit price and just the
    // second would be right.
    EXPECT_EQ(p.numero(c, "PREZZOMARGINALESUPSEC1"), 1000) << "50 % of 2000, from the first run";
    EXPECT_EQ(p.numero(c, "PREZZOSUPSEC1"), 4000);
    EXPECT_EQ(p.numero(c, "PREZZOCORRETTO"), 204000);
    p.ricalcola(finestra);
    EXPECT_EQ(p.numero(c, "PREZZOCORRETTO"), 204000) << "a second run has nothing left to catch up";
}

// Two secondary groups and an external area: the subject's sizes from its surface rows, the comparables'
// from their surface texts, the percentages proposed from the chosen surfaces unless typed.
//              balcony (30 %)  cellar (25 %)  garden (external, 50 a m²)  price    unit price
//   subject    10              8              50
//   C1         4*2 = 8         -              20                          220000   220000 / 110 = 2000
//   C2         -               12             -                           180000   180000 / 90 = 2000
// Marginal prices from the lowest unit price 2000: C1 balcony 30 % = 600, cellar 25 % = 500; C2's balcony
// percentage was typed as 20 %: 400.
//   C1: 220000 + 2 x 600 + 8 x 500 + 30 x 50 = 226700
//   C2: 180000 + 10 x 400 - 4 x 500 + 50 x 50 = 184500
TEST(SuperficiMCA, TwoSecondaryGroupsAndTheExternalAreaInOneRun)
{
    ScopedFormatSettings formato(u',', u'.');
    PraticaMCA p;
    // The 110 is the weighted sum of the rows added below: 100 + 3 + 2 + 5. The external area has
    // a price of 0 per square metre for the deduction, so the unit prices of the comparables stay
    // at their full 2000.
    p.impostaImmobile({{"SUPCOMM", 110}, {"DIFFERENZIASUPERFICI", true}, {"TIPOCALCOLOSUPSEC1", "6"},
        {"GRUPPOSUPSEC1", "Balcone"}, {"TIPOCALCOLOSUPSEC2", "6"}, {"GRUPPOSUPSEC2", "Cantina"},
        {"TIPOCALCOLOSUPEXT", "5"}, {"GRUPPOSUPEXT", "Giardino"}, {"TIPODETRAZIONESUPEXT", 1}, {"PREZZOMQSUPEXT", 0}});
    for (const auto &[descrizione, lorda, coefficiente] :
        {std::tuple {"Appartamento", 100.0, 100.0}, std::tuple {"Balcone", 10.0, 30.0},
            std::tuple {"Cantina", 8.0, 25.0}, std::tuple {"Giardino", 50.0, 10.0}}) {
        p.SUPERFICI.append();
        p.SUPERFICI.fieldByName("IDIMMOBILE").setAsInteger(p.nIdImmobile);
        p.SUPERFICI.fieldByName("DESCRIZIONE").setAsString(QLatin1String(descrizione));
        p.SUPERFICI.fieldByName("SUPLORDA").setAsFloat(lorda);
        p.SUPERFICI.fieldByName("COEFFICIENTE").setAsFloat(coefficiente);
        p.SUPERFICI.fieldByName("SUPCOMM").setAsFloat(lorda * coefficiente / 100);
        p.SUPERFICI.post();
    }
    // Each line of the surface text holds description, size and percentage, divided by tabs. The
    // size may be an expression, so 4*2 gives 8, and BALCONE matches the group Balcone whatever
    // the case. The main surface equals the subject's 100, so no surface difference enters the
    // corrected price.
    const int c1 = p.comparabile(1,
        {{"PREZZO", 220000}, {"SUPERFICIE", 110}, {"SUPERFICIEPRINCIPALE", 100}, {"PREZZOMARGINALESUPEXT", 50},
            {"FORMULASUPERFICIE", "Appartamento\t100\t100\r\nBALCONE\t4*2\t30\r\nGiardino\t20\t10"}});
    const int c2 = p.comparabile(2,
        {{"PREZZO", 180000}, {"SUPERFICIE", 90}, {"SUPERFICIEPRINCIPALE", 100}, {"PREZZOMARGINALESUPEXT", 50},
            {"PERCENTUALESUPSEC1", 20}, {"FORMULASUPERFICIE", "Appartamento\t100\t100\r\nCantina\t12\t25"}});
    p.subject({});
    // The same function serves the assignment of the groups and the window, so comparables and
    // subject are measured in the same way.
    const auto superficie
        = [&p](const QString &g, qint64 nId) { return SuperficieGruppo(g, nId, p.SUPERFICI, p.nIdImmobile, p.MCA); };
    // The groups are assigned before the recalculation, because this step writes the sizes of the
    // comparables and proposes the percentages that the run then uses. A percentage already typed,
    // such as the 20 of c2, is kept. The external area gets 0 because it is priced by the square
    // metre.
    AssegnaGruppoComparabili(p.MCA, "SEC1", "Balcone", 30, superficie);
    AssegnaGruppoComparabili(p.MCA, "SEC2", "Cantina", 25, superficie);
    AssegnaGruppoComparabili(p.MCA, "EXT", "Giardino", 0, superficie);
    FinestraRegistrata finestra;
    finestra.superfici = superficie;
    p.ricalcola(finestra);

    EXPECT_EQ(p.numero(c1, "SUPSEC1"), 8);
    EXPECT_EQ(p.numero(c1, "PREZZOMARGINALESUPSEC1"), 600);
    EXPECT_EQ(p.numero(c2, "PREZZOMARGINALESUPSEC1"), 400) << "the typed percentage stays";
    // The subject's cellar of 8 is smaller than the 12 of c2, so (8 - 12) x 500 lowers the price
    // by 2000.
    EXPECT_EQ(p.numero(c2, "PREZZOSUPSEC2"), -2000);
    EXPECT_EQ(p.numero(c1, "PREZZOSUPEXT"), 1500);
    EXPECT_EQ(p.numero(c1, "PREZZOCORRETTO"), 226700);
    EXPECT_EQ(p.numero(c2, "PREZZOCORRETTO"), 184500);
}

TEST(SuperficiMCA, MainSurfacesAreComparedApart)
{
    PraticaMCA p;
    p.impostaImmobile({{"SUPCOMM", 130}, {"DIFFERENZIASUPERFICI", true}});
    // Just the surfaces that count at 100 % are main surfaces, so the subject has 90 + 20 = 110
    // and the third row is left out although it is part of the 130.
    p.superficie(90, 100);
    p.superficie(20, 100);
    p.superficie(20, 50);
    const int a = p.comparabile(1, {{"PREZZO", 200000}, {"SUPERFICIE", 100}});
    // This comparable has a surface calculation, so its own main surface of 80 is used and the
    // difference is 110 - 80 = 30. The first has none and falls back on its whole surface of 100.
    const int b = p.comparabile(
        2, {{"PREZZO", 200000}, {"SUPERFICIE", 100}, {"FORMULASUPERFICIE", "80+20*0,5"}, {"SUPERFICIEPRINCIPALE", 80}});
    const int s = p.subject({});
    p.ricalcola();
    EXPECT_EQ(p.numero(s, "SUPERFICIEPRINCIPALE"), 110);
    EXPECT_EQ(p.numero(a, "SUPERFICIEPRINCIPALE"), 100) << "taken from its surface without a calculation";
    EXPECT_EQ(p.numero(a, "DIFFERENZIALESUPERFICIE"), 10);
    EXPECT_EQ(p.numero(b, "DIFFERENZIALESUPERFICIE"), 30);
}

TEST(SuperficiMCA, ExternalAreaDeductionFromTheUnitPrice)
{
    // Mode 0 lowers the unit price of 2000 by a tenth, in line with the 0.1 of CTSUPEXT. Mode 1
    // takes 20 x 500 = 10000 off the price first: 190000 / 100 = 1900. The price of the external
    // area itself, (30 - 20) x 100, is the same in both modes.
    for (const auto &[modo, unitario] : {std::pair {0, 1800.0}, std::pair {1, 1900.0}}) {
        PraticaMCA p;
        p.impostaImmobile(
            {{"TIPOCALCOLOSUPEXT", "5"}, {"TIPODETRAZIONESUPEXT", modo}, {"CTSUPEXT", 0.1}, {"PREZZOMQSUPEXT", 500}});
        const int c = p.comparabile(
            1, {{"PREZZO", 200000}, {"SUPERFICIE", 100}, {"SUPEXT", "20"}, {"PREZZOMARGINALESUPEXT", 100}});
        p.subject({{"SUPEXT", "30"}});
        p.ricalcola();
        EXPECT_EQ(p.numero(c, "PREZZOUNITARIO"), unitario) << modo;
        EXPECT_EQ(p.numero(c, "DIFFERENZIALESUPEXT"), 10);
        EXPECT_EQ(p.numero(c, "PREZZOSUPEXT"), 1000);
    }
}

TEST(SistemaMCA, TypeTwoEndToEnd)
{
    // Subject worth 250000; a floor step is worth 5000 and a maintenance step 10000. Surfaces equal and no
    // dates, so each corrected price before the system is the price itself:
    //   C1 floor +1, maintenance 0:  255000 = x + y
    //   C2 floor 0, maintenance +1:  260000 = x + z
    //   C3 floor -1, maintenance -1: 235000 = x - y - z
    // det A = 3; x = 250000, y = 5000, z = 10000; every corrected price becomes 250000.
    PraticaMCA p;
    // Both characteristics get type 2, so their marginal prices are unknowns of one system
    // together with the value of the subject. Three comparables give the three equations it needs.
    p.impostaImmobile({{"SUPCOMM", 100}, {"TIPOCALCOLOPIANO", "2"}, {"TIPOCALCOLOMAN", "2"}});
    const int c1 = p.comparabile(1,
        {{"PREZZO", 255000}, {"SUPERFICIE", 100}, {"LIVELLODIPIANO", "3"}, {"ASCENSORE", true},
            {"STATOMANUTENZIONE", "2"}});
    const int c2 = p.comparabile(2,
        {{"PREZZO", 260000}, {"SUPERFICIE", 100}, {"LIVELLODIPIANO", "2"}, {"ASCENSORE", true},
            {"STATOMANUTENZIONE", "3"}});
    const int c3 = p.comparabile(3,
        {{"PREZZO", 235000}, {"SUPERFICIE", 100}, {"LIVELLODIPIANO", "1"}, {"ASCENSORE", true},
            {"STATOMANUTENZIONE", "1"}});
    // There are no level rows, so the texts count as plain numbers. The system takes comparable
    // less subject, while the stored differentials take subject less comparable.
    p.subject({{"LIVELLODIPIANO", "2"}, {"ASCENSORE", true}, {"STATOMANUTENZIONE", "2"}});
    p.ricalcola();

    EXPECT_TRUE(p.stato.lSistemaDiStimaApplicabile);
    EXPECT_FALSE(p.stato.lErroreNelSistemaDiStima);
    for (const int c : {c1, c2, c3}) {
        EXPECT_EQ(p.numero(c, "PREZZOMARGINALEPIANO"), 5000);
        EXPECT_EQ(p.numero(c, "PREZZOMARGINALEMANUTENZIONE"), 10000);
        EXPECT_EQ(p.numero(c, "VALOREIMMOBILESISTEMASTIMA"), 250000);
        EXPECT_EQ(p.numero(c, "PREZZOCORRETTO"), 250000);
    }
    // The floor differential of c1 is 2 - 3 = -1, so its price is -5000 and 255000 comes down to
    // 250000.
    EXPECT_EQ(p.numero(c1, "PREZZOPIANO"), -5000);
    EXPECT_EQ(p.numero(c3, "PREZZOSTATOMANUTENZIONE"), 10000);
    EXPECT_EQ(p.immobile("VALORESTIMATOTOT"), 250000);

    const QByteArray m1 = p.IMMOBILI.fieldByName("MATRIX1").asBytes();
    const QByteArray m2 = p.IMMOBILI.fieldByName("MATRIX2").asBytes();
    EXPECT_EQ(m1.size(), 130);
    EXPECT_EQ(m2.size(), 70);
    // The text is built from the matrices stored on the property, so it needs a recalculation
    // first. A coefficient of 1 or -1 shows just its sign, and a term with 0 is left out.
    EXPECT_EQ(TestoSistemaDiStima(p.IMMOBILI), "255000 = x+y\r\n260000 = x+z\r\n235000 = x-y-z");
}

TEST(SistemaMCA, FourComparablesForOneUnknownIsNotApplicable)
{
    PraticaMCA p;
    // One type 2 characteristic and the value of the subject make two unknowns, against four
    // equations. This counts as not applicable and not as an error, and the prices that the system
    // would have given are set to 0.
    p.impostaImmobile({{"TIPOCALCOLOMAN", "2"}});
    for (int i = 1; i <= 4; ++i)
        p.comparabile(i, {{"PREZZO", 100000 * i}, {"SUPERFICIE", 100}, {"STATOMANUTENZIONE", QString::number(i)}});
    const int s = p.subject({});
    p.ricalcola();
    EXPECT_FALSE(p.stato.lSistemaDiStimaApplicabile);
    EXPECT_FALSE(p.stato.lErroreNelSistemaDiStima);
    // The table also holds a row of another property, which the range keeps out of the loop.
    p.MCA.setRange({p.nIdImmobile}, {p.nIdImmobile});
    for (p.MCA.first(); !p.MCA.eof(); p.MCA.next()) {
        if (p.MCA.fieldByName("IDUNICO").asInteger() == s)
            continue;
        EXPECT_EQ(p.MCA.fieldByName("PREZZOMARGINALEMANUTENZIONE").asFloat(), 0);
        EXPECT_EQ(p.MCA.fieldByName("VALOREIMMOBILESISTEMASTIMA").asFloat(), 0);
    }
    MatriceMCA A;
    ASSERT_TRUE(A.carica(p.IMMOBILI.fieldByName("MATRIX1").asBytes()));
    EXPECT_EQ(A.righe(), 4);
    // The first index is the column and the second the row, both counted from 1. The fourth
    // comparable has level 4 and the subject has none, which gives 4 - 0 = 4. The places checked
    // beyond the two unknowns hold 0.
    EXPECT_EQ(A.valore(2, 4), 4) << "the maintenance column";
    EXPECT_EQ(A.valore(3, 1), 0);
    EXPECT_EQ(A.valore(4, 4), 0);
}

TEST(SistemaMCA, EqualValuesMakeItSingular)
{
    PraticaMCA p;
    p.impostaImmobile({{"TIPOCALCOLOMAN", "2"}});
    // Two equations for two unknowns make the system applicable, but both rows read 1, 2, so the
    // determinant is 1 x 2 - 2 x 1 = 0. The error flag reports this, and the values from the
    // system stay at 0.
    const int a = p.comparabile(1, {{"PREZZO", 100000}, {"SUPERFICIE", 100}, {"STATOMANUTENZIONE", "2"}});
    p.comparabile(2, {{"PREZZO", 120000}, {"SUPERFICIE", 100}, {"STATOMANUTENZIONE", "2"}});
    p.ricalcola();
    EXPECT_TRUE(p.stato.lSistemaDiStimaApplicabile);
    EXPECT_TRUE(p.stato.lErroreNelSistemaDiStima);
    EXPECT_EQ(p.numero(a, "VALOREIMMOBILESISTEMASTIMA"), 0);
}

TEST(RisultatiMCA, NoIncludedComparable)
{
    PraticaMCA p;
    // With no unit price the estimate starts from 0, and adjustments and share still apply: (0 -
    // 5000 + 1000) x 1/2 = -2000. The old total of 5 must be overwritten with 0 and not left in
    // place.
    p.impostaImmobile({{"SUPCOMM", 100}, {"IMPORTOADEGUAMENTI", 5000}, {"IMPORTOMIGLIORAMENTI", 1000},
        {"QUOTASTIMATADIVENDO", 1}, {"QUOTASTIMATADIVORE", 2}, {"VALORESTIMATOTOT", 5}});
    p.comparabile(1, {{"PREZZO", 100000}, {"SUPERFICIE", 100}, {"INCLUDI", false}});
    p.subject({});
    p.ricalcola();
    EXPECT_EQ(p.stato.nComparabiliAttivi, 0);
    EXPECT_EQ(p.immobile("VALORESTIMATOTOT"), 0);
    EXPECT_EQ(p.immobile("VALOREMONOPARAMETRICO"), -2000);
    // Even without comparables a matrix is stored. The expected bytes come from an empty matrix
    // saved in the same way, so the test does not depend on the layout of the format.
    MatriceMCA vuota;
    vuota.impostaDimensioni(0, 0);
    EXPECT_EQ(p.IMMOBILI.fieldByName("MATRIX1").asBytes(), vuota.salva());
    EXPECT_EQ(p.IMMOBILI.fieldByName("MATRIX2").asBytes().size(), 50);
}

TEST(RisultatiMCA, AShareWithoutDenominatorCountsAsWhole)
{
    PraticaMCA p;
    // A denominator of 0 cannot be divided by, so the share is treated as 1/1 and also stored like
    // that. The estimate is then the full 2000 x 100, without the numerator of 3.
    p.impostaImmobile({{"SUPCOMM", 100}, {"QUOTASTIMATADIVENDO", 3}, {"QUOTASTIMATADIVORE", 0}});
    p.comparabile(1, {{"PREZZO", 200000}, {"SUPERFICIE", 100}});
    p.subject({});
    p.ricalcola();
    EXPECT_EQ(p.immobile("VALOREMONOPARAMETRICO"), 200000);
    EXPECT_EQ(p.IMMOBILI.fieldByName("QUOTASTIMATADIVENDO").asInteger(), 1);
    EXPECT_EQ(p.IMMOBILI.fieldByName("QUOTASTIMATADIVORE").asInteger(), 1);
}

TEST(RisultatiMCA, NoPropertyNoRecalculation)
{
    PraticaMCA p;
    // With the property table empty the run must stop before it opens the bracket, so the window
    // gets no call at all, not even the one that begins the layout update.
    p.IMMOBILI.emptyDataSet();
    FinestraRegistrata finestra;
    p.ricalcola(finestra);
    EXPECT_TRUE(p.IMMOBILI.isEmpty()) << "no property record is made up";
    EXPECT_TRUE(finestra.chiamate.isEmpty());
}

TEST(RisultatiMCA, OtherPropertiesAreUntouched)
{
    PraticaMCA p;
    p.comparabile(1, {{"PREZZO", 200000}, {"SUPERFICIE", 100}});
    p.ricalcola();
    // A range on the current property would hide the row of the other one, so it is lifted before
    // the search.
    p.MCA.cancelRange();
    ASSERT_TRUE(p.MCA.locate("DESCRIZIONE", {"ALTRO"}));
    // The row already held this value before the run, so any other number or an index would show
    // that the recalculation went beyond its property.
    EXPECT_EQ(p.MCA.fieldByName("PREZZOCORRETTO").asFloat(), 999999999);
    EXPECT_TRUE(p.MCA.fieldByName("INDICEINCLUSI").isNull());
}

TEST(LayoutGrigliaMCA, RowsFollowTheTypes)
{
    PraticaMCA p;
    // Panorama and services both get type 8, which shows that the age row depends on the
    // characteristic as well as on the type. Floor and orientation both claim position 2, to test
    // which of them gets it.
    p.impostaImmobile(
        {{"TIPOCALCOLOPIANO", "7"}, {"TIPOCALCOLOMAN", "1"}, {"TIPOCALCOLOORI", "5"}, {"TIPOCALCOLOAFF", "4"},
            {"TIPOCALCOLOSER", "8"}, {"TIPOCALCOLOPAN", "8"}, {"ORDINECALCOLOMAN", 1}, {"ORDINECALCOLOPIANO", 2},
            {"ORDINECALCOLOORI", 2}, {"ETICHETTALIB2", "Giardino"}, {"DIFFERENZIASUPERFICI", true}});
    // The layout depends on the property's settings alone, so neither comparables nor a
    // recalculation are needed.
    const LayoutGrigliaMCA l = CalcolaLayoutGrigliaMCA(p.IMMOBILI);
    EXPECT_TRUE(l.caratteristiche[0].lPercentualeVisibile);
    EXPECT_TRUE(l.caratteristiche[1].lRapportoMercantileVisibile);
    EXPECT_TRUE(l.caratteristiche[2].lPrezzoMarginaleModificabile);
    EXPECT_FALSE(l.caratteristiche[1].lPrezzoMarginaleModificabile);
    EXPECT_TRUE(l.caratteristiche[3].lPrezzoMarginaleUnitarioVisibile);
    EXPECT_TRUE(l.caratteristiche[5].lVetustaVisibile);
    EXPECT_FALSE(l.caratteristiche[4].lVetustaVisibile) << "panorama has no age";
    EXPECT_FALSE(l.caratteristiche[6].lCategoriaVisibile);
    // Each entry of ordine is the index of the characteristic shown at that position: maintenance,
    // index 1, comes first and the floor, index 0, second. Orientation loses position 2 to the
    // floor and is not moved on to the next, which stays at -1.
    EXPECT_EQ(l.ordine[0], 1);
    EXPECT_EQ(l.ordine[1], 0) << "the first characteristic with the position";
    EXPECT_EQ(l.ordine[2], -1);
    EXPECT_EQ(l.etichetteLibere[1], "Giardino");
    EXPECT_TRUE(l.lSuperficiePrincipaleVisibile);
}

} // namespace
