/*
 * Exercises the chain that turns a unit value, a coefficient and a surface into a total, then
 * applies adjustments, share and rounding. A test binds a document with lega(), writes input
 * fields, and reads back the derived fields that the change handlers filled. The constructor
 * argument and metodologia() select the estimate methods as bits, and these decide which
 * calculations a write sets off. Calculations of the other methods are supplied as lambdas in
 * Metodi that log their calls, so the order and number of runs can be checked. SpiaScritture
 * counts the writes to a field, and Legami() tells whether its handler is attached again after a
 * run.
 */
#include "documentovalutazione.h"
#include "valuation/catenavalutazione.h"

#include <gtest/gtest.h>

namespace {

// Inputs of one property, written in this order into a bound document, and the totals they give.
struct CasoCatena {
    const char *name;
    double nUnitario;
    double nCoefficiente;
    double nSuperficie;
    double nAdeguamenti;
    double nMiglioramenti;
    qint64 nDividendo;
    qint64 nDivisore;
    bool lArrotondato;
    // The rounding step as text. An empty or unknown step leaves the rounded total equal to the
    // total.
    const char *cMetodo;
    double nUnitarioCoeff;
    double nTotale;
    double nArrotondato;
    // The divisor stored after the run. It differs from nDivisore when the share is repaired: 3/0
    // goes in and a divisor of 1 comes out.
    qint64 nDivisoreFinale;
};
VALTOR_PRINT_CASE_NAME(CasoCatena)

class CatenaTest : public ::testing::TestWithParam<CasoCatena> { };

// Share, adjustments and rounding go in first and the surface last, so the total stops being 0
// just at the final write. The expected values are therefore those of that last run, with every
// input in place.
TEST_P(CatenaTest, ValoreStimatoEArrotondato)
{
    const CasoCatena &c = GetParam();
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("QUOTASTIMATADIVENDO", double(c.nDividendo));
    d.scrivi("QUOTASTIMATADIVORE", double(c.nDivisore));
    d.scrivi("IMPORTOADEGUAMENTI", c.nAdeguamenti);
    d.scrivi("IMPORTOMIGLIORAMENTI", c.nMiglioramenti);
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(c.lArrotondato);
    d.scriviTesto("ROUNDMETODO", QString::fromUtf8(c.cMetodo));
    d.scrivi("COEFFGLOBALE", c.nCoefficiente);
    d.scrivi("VALORESTIMATOUNI", c.nUnitario);
    d.scrivi("SUPCOMM", c.nSuperficie);

    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOUNICOEFF"), c.nUnitarioCoeff);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), c.nTotale);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOTROUND"), c.nArrotondato);
    EXPECT_EQ(d.immobile("QUOTASTIMATADIVORE").asLargeInt(), c.nDivisoreFinale);
}

// The rounding goes to the nearest multiple of the step: 12,962.88 becomes 12,963 with "1", 12,960
// with "10", 13,000 with "100" and 10,000 with "10000". The step "500" follows a rule of its own:
// 66,750 is 750 above the thousand and goes up to 67,000, while 66,700 is 700 above it and goes
// down to 66,500.
INSTANTIATE_TEST_SUITE_P(Esempi, CatenaTest,
    ::testing::Values(
        // (135,000 - 2,000 + 500) x 1/2
        CasoCatena {"senza_arrotondamento", 1500, 0.9, 100, 2000, 500, 1, 2, false, "1000", 1350, 66750, 66750, 2},
        CasoCatena {"ai_mille", 1500, 0.9, 100, 2000, 500, 1, 2, true, "1000", 1350, 66750, 67000, 2},
        CasoCatena {"ai_cinquecento_resto_750", 1500, 0.9, 100, 2000, 500, 1, 2, true, "500", 1350, 66750, 67000, 2},
        CasoCatena {"ai_cinquecento_66700", 667, 1, 100, 0, 0, 1, 1, true, "500", 667, 66700, 66500, 1},
        CasoCatena {"all_euro", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "1", 1234.56, 12962.88, 12963, 1},
        CasoCatena {"ai_dieci", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "10", 1234.56, 12962.88, 12960, 1},
        CasoCatena {"ai_cento", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "100", 1234.56, 12962.88, 13000, 1},
        CasoCatena {"ai_diecimila", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "10000", 1234.56, 12962.88, 10000, 1},
        CasoCatena {"ai_centomila", 1234.56, 1, 100, 0, 0, 1, 1, true, "100000", 1234.56, 123456, 100000, 1},
        // No rule applies: the rounded total is the total, never a stale value.
        CasoCatena {"cinquecento_fino_a_mille", 800.4, 1, 1, 0, 0, 1, 1, true, "500", 800.4, 800.4, 800.4, 1},
        CasoCatena {"metodo_sconosciuto", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "7", 1234.56, 12962.88, 12962.88, 1},
        CasoCatena {"metodo_vuoto", 1234.56, 1, 10.5, 0, 0, 1, 1, true, "", 1234.56, 12962.88, 12962.88, 1},
        // A share of 0 is repaired to 1/1, and nothing is divided.
        CasoCatena {"quota_zero", 1000, 1, 50, 1000, 0, 3, 0, false, "", 1000, 49000, 49000, 1},
        CasoCatena {"quota_due_terzi", 1000, 1, 30, 0, 0, 2, 3, false, "", 1000, 20000, 20000, 3},
        // A total of 0 or less takes neither adjustments nor share.
        CasoCatena {"totale_zero", 0, 1, 100, 500, 200, 1, 2, true, "1", 0, 0, 0, 2}));

// One total and its result under the half-thousand rule, which is called here directly, without a
// document.
struct CasoMezzoMigliaio {
    const char *name;
    double nTotale;
    double nRisultato;
};
VALTOR_PRINT_CASE_NAME(CasoMezzoMigliaio)

class MezzoMigliaioTest : public ::testing::TestWithParam<CasoMezzoMigliaio> { };

// The total is first rounded to the whole euro, then the part above the thousand decides: up to
// 250 goes down to the thousand, 251 to 749 goes to the half, 750 and more goes up. So 12,250 ends
// at 12,000, but 12,250.5 becomes 12,251 and ends at 12,500.
TEST_P(MezzoMigliaioTest, Regola)
{
    EXPECT_DOUBLE_EQ(ArrotondaValoreStimato(GetParam().nTotale, "500"), GetParam().nRisultato);
}

// The values sit on both sides of each border where the direction changes. Multiples of 500 come
// back unchanged, and the rule starts just above 1,000: 1,000.01 is rounded, while the 800.4 of
// the chain cases is left as it is.
INSTANTIATE_TEST_SUITE_P(Casi, MezzoMigliaioTest,
    ::testing::Values(CasoMezzoMigliaio {"giu_al_migliaio", 12250, 12000},
        CasoMezzoMigliaio {"su_al_mezzo", 12251, 12500}, CasoMezzoMigliaio {"giu_al_mezzo", 12749, 12500},
        CasoMezzoMigliaio {"su_al_migliaio", 12750, 13000}, CasoMezzoMigliaio {"prima_all_euro", 12250.5, 12500},
        CasoMezzoMigliaio {"migliaio_esatto", 13000, 13000}, CasoMezzoMigliaio {"mezzo_esatto", 12500, 12500},
        CasoMezzoMigliaio {"appena_sopra_mille", 1000.01, 1000}, CasoMezzoMigliaio {"mille_escluso", 1000, 1000}));

// One write of an input must give one write of each derived field, although the chain writes
// fields that have handlers of their own. A count of 2 would mean that a write made inside the run
// had started the chain again.
TEST(Catena, UnaRicalcolaturaScriveOgniTotaleUnaVolta)
{
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("VALORESTIMATOUNI", 1500);
    d.scrivi("VALOREMEDIOUNI", 1400);
    d.scrivi("SUPCOMM", 100);
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(true);

    // The spy starts once the inputs are in place, so its counts cover just the coefficient write
    // that follows.
    SpiaScritture spia;
    for (const char *nome : {"VALORESTIMATOUNICOEFF", "VALOREMEDIOUNICOEFF", "VALORESTIMATOTOT",
             "VALORESTIMATOTOTROUND", "VALOREMEDIOTOT", "QUOTASTIMATADIVENDO", "QUOTASTIMATADIVORE"})
        spia.osserva(d.immobile(nome));

    d.scrivi("COEFFGLOBALE", 0.9);
    // The share has nothing to repair here, so its two fields must not be written at all.
    EXPECT_EQ(spia.conteggi,
        (QMap<QString, int> {{"VALORESTIMATOUNICOEFF", 1}, {"VALOREMEDIOUNICOEFF", 1}, {"VALORESTIMATOTOT", 1},
            {"VALORESTIMATOTOTROUND", 1}, {"VALOREMEDIOTOT", 1}, {"QUOTASTIMATADIVENDO", 0},
            {"QUOTASTIMATADIVORE", 0}}));
    // 1500 x 0.9 x 100 = 135,000 for the estimate, and 1400 x 0.9 x 100 = 126,000 for the average.
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 135000);
    EXPECT_DOUBLE_EQ(d.valore("VALOREMEDIOTOT"), 126000);

    for (auto &n : spia.conteggi)
        n = 0;
    // The surface is no factor of the corrected unit value, so this write rebuilds the totals and
    // leaves that field unwritten.
    d.scrivi("SUPCOMM", 90);
    EXPECT_EQ(spia.conteggi.value("VALORESTIMATOTOT"), 1);
    EXPECT_EQ(spia.conteggi.value("VALORESTIMATOTOTROUND"), 1);
    EXPECT_EQ(spia.conteggi.value("VALOREMEDIOTOT"), 1);
    EXPECT_EQ(spia.conteggi.value("VALORESTIMATOUNICOEFF"), 0);
}

// Methodology 0 selects no estimate method, yet the average line must still follow its inputs.
// Rounding by 1000 is switched on to show that it does not reach the average, which would
// otherwise read 55,000.
TEST(Catena, ValoreMedioSegueGliIngressiQualunqueMetodoEMaiArrotondato)
{
    DocumentoValutazione d(0);
    d.lega();
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(true);
    d.scriviTesto("ROUNDMETODO", "1000");
    d.scrivi("VALOREMEDIOUNI", 1234.56);
    d.scrivi("COEFFGLOBALE", 0.9);
    d.scrivi("SUPCOMM", 100);
    d.scrivi("IMPORTOADEGUAMENTI", 2000);
    d.scrivi("IMPORTOMIGLIORAMENTI", 500);
    d.scrivi("QUOTASTIMATADIVORE", 2);
    // 1,111.10 x 100 = 111,110; (111,110 - 2,000 + 500) / 2
    EXPECT_DOUBLE_EQ(d.valore("VALOREMEDIOUNICOEFF"), 1111.10);
    // The corrected unit value is rounded to cents before it is multiplied: 1234.56 x 0.9 =
    // 1111.104 is kept as 1111.10, so the base is 111,110 and not 111,110.40.
    EXPECT_DOUBLE_EQ(d.valore("VALOREMEDIOTOT"), 54805);
    // No estimate method: the estimate line is not rebuilt.
    EXPECT_TRUE(d.immobile("VALORESTIMATOTOT").isNull() || d.valore("VALORESTIMATOTOT") == 0);
}

// Under the market comparison a new unit value first brings the coefficient back to 1, so the
// corrected value is 1500 and not 1500 x 0.9 = 1350.
TEST(Catena, MarketComparisonPortaIlCoefficienteAUnoSenzaRieseguirsi)
{
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("COEFFGLOBALE", 0.9);
    d.scrivi("VALORESTIMATOUNI", 1000);
    d.scrivi("SUPCOMM", 100);
    // The inputs went in under methodology 1, so 0.9 was stored as an ordinary coefficient before
    // the switch.
    d.metodologia(2);

    SpiaScritture spia;
    for (const char *nome : {"COEFFGLOBALE", "VALOREMEDIOUNICOEFF", "VALORESTIMATOTOT"})
        spia.osserva(d.immobile(nome));
    d.scrivi("VALORESTIMATOUNI", 1500);

    EXPECT_DOUBLE_EQ(d.valore("COEFFGLOBALE"), 1);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOUNICOEFF"), 1500);
    EXPECT_EQ(spia.conteggi.value("COEFFGLOBALE"), 1);
    // Its own handler was detached: the coefficient's write did not run the average line again.
    EXPECT_EQ(spia.conteggi.value("VALOREMEDIOUNICOEFF"), 0);
    // The market comparison runs the chain itself.
    EXPECT_EQ(spia.conteggi.value("VALORESTIMATOTOT"), 0);
    // A handler left detached would ignore later edits without any error, so both must be bound
    // again after the run.
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("COEFFGLOBALE")));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("VALORESTIMATOUNICOEFF")));

    // It writes its unit value into the corrected one, which rebuilds the total from the stored value.
    d.scrivi("IMPORTOADEGUAMENTI", 1000);
    // The corrected unit value is stored with two decimals, 1512.345 as 1512.35, and the total is
    // built from the stored one: 151,235 - 1,000 = 150,235.
    d.scrivi("VALORESTIMATOUNICOEFF", 1512.345);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 1512.35 * 100 - 1000);
}

// The income method copies its value, net of adjustments, into the total and has the chain round it.
class AltriMetodiTest : public ::testing::Test {
protected:
    // The lambdas log the name of the field that set them off, which lets the tests compare both
    // the order of the calculations and their senders.
    void SetUp() override
    {
        d.lega();
        MetodiCollegati &m = d.valutazione->Metodi;
        m.FieldREDDITONETTOANNUALEChange = [this](Field &sender) {
            chiamate << "reddito:" + sender.name();
            InModifica(d.IMMOBILI);
            d.immobile("VALORESTIMATOTOT").setAsFloat(123456.78 - d.valore("IMPORTOADEGUAMENTI"));
            // With ROUNDMETODO as the sender the chain rounds the total just written. It does not
            // rebuild it from the unit value, which would overwrite the copied amount.
            d.valutazione->Catena().FieldVALOREUNICOEFFChange(d.immobile("ROUNDMETODO"));
        };
        m.FieldCOSTOCOSTRUZIONETOTChange = [this](Field &sender) { chiamate << "costo:" + sender.name(); };
    }

    // Methodology 4 selects the income method alone. Tests that need another choice change it with
    // metodologia().
    DocumentoValutazione d {4};
    QStringList chiamate;
};

TEST_F(AltriMetodiTest, ArrotondamentoDelValoreCopiato)
{
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOTOT").setAsFloat(123456.78);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(true);
    d.scriviTesto("ROUNDMETODO", "1000");
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 123456.78);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOTROUND"), 123000);
    EXPECT_TRUE(chiamate.isEmpty());
}

// A change of adjustments runs both calculations, income first, although methodology 4 selects
// income alone. The total is 123,456.78 - 3,456.78 = 120,000, already a multiple of 100, so both
// totals agree.
TEST_F(AltriMetodiTest, AdeguamentiRicalcolanoRedditoPoiCosto)
{
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(true);
    d.scriviTesto("ROUNDMETODO", "100");
    chiamate.clear();
    d.scrivi("IMPORTOADEGUAMENTI", 3456.78);
    EXPECT_EQ(chiamate, (QStringList {"reddito:IMPORTOADEGUAMENTI", "costo:IMPORTOADEGUAMENTI"}));
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 120000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOTROUND"), 120000);
}

// A change of share runs just the selected methods, and cost comes before income, the reverse of
// the order for adjustments. The sender is QUOTASTIMATADIVORE even when the dividend was written,
// so a method must not use it to tell which half changed.
TEST_F(AltriMetodiTest, QuotaRicalcolaCostoPoiRedditoQuandoSelezionati)
{
    d.scrivi("QUOTASTIMATADIVORE", 2);
    EXPECT_EQ(chiamate, (QStringList {"reddito:QUOTASTIMATADIVORE"}));
    // The bits add up: 4 is income and 8 is cost, so both are selected from here on.
    d.metodologia(4 + 8);
    chiamate.clear();
    d.scrivi("QUOTASTIMATADIVENDO", 1);
    EXPECT_EQ(chiamate, (QStringList {"costo:QUOTASTIMATADIVORE", "reddito:QUOTASTIMATADIVORE"}));
    d.metodologia(1);
    chiamate.clear();
    d.scrivi("QUOTASTIMATADIVENDO", 1);
    EXPECT_TRUE(chiamate.isEmpty());
}

// The coefficient does not concern the income method: with 4 selected nothing is logged, and with
// 8 the cost calculation runs once.
TEST_F(AltriMetodiTest, CoefficienteRicalcolaIlCostoSoloSeSelezionato)
{
    d.scrivi("COEFFGLOBALE", 0.95);
    EXPECT_TRUE(chiamate.isEmpty());
    d.metodologia(8);
    d.scrivi("COEFFGLOBALE", 0.9);
    EXPECT_EQ(chiamate, (QStringList {"costo:COEFFGLOBALE"}));
}

// Per-parcel mode: the base is the coefficient times the parcels' total, priced afresh at every run.
class ParticelleTest : public ::testing::Test {
protected:
    // Parcel pricing is replaced by 9250 times the coefficient. The coefficient is set before the
    // mode is switched on, and the log is cleared last so that a test sees just the calls it
    // causes.
    void SetUp() override
    {
        d.lega();
        MetodiCollegati &m = d.valutazione->Metodi;
        m.CalcolaValoreParticelleTerreno = [this](bool lSalva, bool lCatena) {
            chiamate << QStringLiteral("particelle:%1,%2").arg(lSalva).arg(lCatena);
            InModifica(d.IMMOBILI);
            d.immobile("VALORESTIMATOTOT").setAsFloat(d.valore("COEFFGLOBALE") * 9250);
            // Posting takes the record out of edit state, so the chain has to bring it back before
            // it writes the share and the rounding.
            d.IMMOBILI.post();
        };
        m.RicalcolaImmobili
            = [this](bool lSalva, qint64 nId) { chiamate << QStringLiteral("ricalcola:%1,%2").arg(lSalva).arg(nId); };
        d.scrivi("COEFFGLOBALE", 1);
        InModifica(d.IMMOBILI);
        d.immobile("VALOREUNISINGOLAPARTICELLA").setAsBoolean(true);
        chiamate.clear();
    }

    DocumentoValutazione d {1};
    QStringList chiamate;
};

// The second share must apply to the full base: 9250 / 4 = 2312.5, not 4625 / 4 = 1156.25. That
// works because the parcels are priced again before each division.
TEST_F(ParticelleTest, QuotaCambiataDueVolteComeUnaSola)
{
    d.scrivi("QUOTASTIMATADIVORE", 2);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 4625);
    d.scrivi("QUOTASTIMATADIVORE", 4);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 2312.5);
    EXPECT_EQ(chiamate, (QStringList {"particelle:0,0", "particelle:0,0"}));
    // The pricing posted the record, yet whoever wrote the share must still find it in edit.
    EXPECT_EQ(d.IMMOBILI.state(), DataSetState::Edit);
}

// Switching rounding on asks for the parcels with lSalva true, whereas a change of share passes
// false. Since the base is priced again at each run, the 250 is deducted once however many runs
// there are: 9000, not 8750.
TEST_F(ParticelleTest, ArrotondamentoRicalcolaLeParticelleSalvando)
{
    d.scrivi("IMPORTOADEGUAMENTI", 250);
    chiamate.clear();
    InModifica(d.IMMOBILI);
    d.immobile("VALORESTIMATOROUNDED").setAsBoolean(true);
    EXPECT_EQ(chiamate, (QStringList {"particelle:1,0"}));
    d.scriviTesto("ROUNDMETODO", "1000");
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 9000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOTROUND"), 9000);
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("ROUNDMETODO")));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("VALORESTIMATOROUNDED")));
}

// A new unit value goes to RicalcolaImmobili with the id of the current property, and the parcel
// pricing is not called directly.
TEST_F(ParticelleTest, ValoreUnitarioRicalcolaLImmobile)
{
    d.scrivi("VALORESTIMATOUNI", 3);
    const qint64 id = d.immobile("IDUNICO").asLargeInt();
    EXPECT_EQ(chiamate, (QStringList {QStringLiteral("ricalcola:1,%1").arg(id)}));
    EXPECT_EQ(d.IMMOBILI.state(), DataSetState::Edit);
}

// An exception from the pricing must reach the code that wrote the field, and the handlers must be
// attached again on the way out. Otherwise later edits of share or surface would no longer
// recalculate.
TEST_F(ParticelleTest, UnErroreNelCalcoloRiattaccaLaQuota)
{
    d.valutazione->Metodi.CalcolaValoreParticelleTerreno
        = [](bool, bool) { throw DataSetError(QStringLiteral("Tabella non trovata.")); };
    EXPECT_THROW(d.scrivi("SUPCOMM", 10), DataSetError);
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("QUOTASTIMATADIVENDO")));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("QUOTASTIMATADIVORE")));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(d.immobile("SUPCOMM")));
}

// The mode swaps the single unit value for the per-parcel controls and the formula for a fixed
// sentence. Switching it off must bring the single value back.
TEST_F(ParticelleTest, LayoutETestoDellaModalita)
{
    d.metodologia(1);
    InModifica(d.IMMOBILI);
    d.immobile("VALOREUNISINGOLAPARTICELLA").setAsBoolean(true);
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitarioParticella));
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ColonnaValoreUnitarioParticella));
    EXPECT_FALSE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitario));
    EXPECT_EQ(d.testoValoreStimato(), "Valore totale ricavato da stima a m² per singola particella");
    d.immobile("VALOREUNISINGOLAPARTICELLA").setAsBoolean(false);
    EXPECT_FALSE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitarioParticella));
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ValoreUnitario));
}

// Calculation texts with both separator settings.
struct CasoTesto {
    const char *name;
    QChar decimale;
    QChar migliaia;
    double nAdeguamenti;
    double nMiglioramenti;
    qint64 nDivisore;
    const char *cStimato;
    const char *cMedio;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

class TestiCalcoloTest : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(TestiCalcoloTest, ConfrontoDirettoEValoreMedio)
{
    const CasoTesto &c = GetParam();
    // The separators are in force before the document exists and are put back at the end of the
    // scope, so one case does not affect the next.
    ScopedFormatSettings formato(c.decimale, c.migliaia);
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("QUOTASTIMATADIVORE", double(c.nDivisore));
    d.scrivi("IMPORTOADEGUAMENTI", c.nAdeguamenti);
    d.scrivi("IMPORTOMIGLIORAMENTI", c.nMiglioramenti);
    d.scrivi("COEFFGLOBALE", 1);
    d.scrivi("VALORESTIMATOUNI", 1500);
    d.scrivi("VALOREMEDIOUNI", 1234.5);
    d.scrivi("SUPCOMM", 100);
    EXPECT_EQ(d.testoValoreStimato(), QString::fromUtf8(c.cStimato));
    EXPECT_EQ(d.testoValoreMedio(), QString::fromUtf8(c.cMedio));
    // The lookup defaults to true, so this fails unless the warning was explicitly hidden.
    EXPECT_FALSE(d.finestra.visibili.value(ElementiValutazione::AvvisoValoreStimato, true));
}

// An amount of 0 leaves out its term. Brackets and fraction appear just when the share is not a
// whole: a divisor of 2 gives "( ... ) x 1 / 2", a divisor of 1 gives the bare terms.
INSTANTIATE_TEST_SUITE_P(Formati, TestiCalcoloTest,
    ::testing::Values(
        CasoTesto {"italiano_quota", u',', u'.', 5000, 0, 2, "= ( € 1.500,00 x 1,00 x m² 100,00 - € 5.000,00 ) x 1 / 2",
            "= ( € 1.234,50 x 1,00 x m² 100,00 - € 5.000,00 ) x 1 / 2"},
        CasoTesto {"italiano_intero", u',', u'.', 5000, 250.5, 1,
            "= € 1.500,00 x 1,00 x m² 100,00 - € 5.000,00 + € 250,50",
            "= € 1.234,50 x 1,00 x m² 100,00 - € 5.000,00 + € 250,50"},
        CasoTesto {"inglese_quota", u'.', u',', 5000, 0, 2, "= ( € 1,500.00 x 1.00 x m² 100.00 - € 5,000.00 ) x 1 / 2",
            "= ( € 1,234.50 x 1.00 x m² 100.00 - € 5,000.00 ) x 1 / 2"},
        CasoTesto {"inglese_miglioramenti", u'.', u',', 0, 1000, 1, "= € 1,500.00 x 1.00 x m² 100.00 + € 1,000.00",
            "= € 1,234.50 x 1.00 x m² 100.00 + € 1,000.00"}));

// Without a surface the total is 0 and both texts are empty; 100 m² fills the estimate text. After
// the switch to methodology 2 the surface is written again to set off a new run, and the text is
// then empty.
TEST(TestiCalcolo, VuotiPerUnTotaleNulloOSenzaConfrontoDiretto)
{
    DocumentoValutazione d(1);
    d.lega();
    d.scrivi("COEFFGLOBALE", 1);
    d.scrivi("VALORESTIMATOUNI", 1500);
    EXPECT_EQ(d.testoValoreStimato(), "");
    EXPECT_EQ(d.testoValoreMedio(), "");
    d.scrivi("SUPCOMM", 100);
    EXPECT_FALSE(d.testoValoreStimato().isEmpty());
    d.metodologia(2);
    d.scrivi("SUPCOMM", 90);
    EXPECT_EQ(d.testoValoreStimato(), "");
}

// A share counts as whole when its two parts are equal, not just when it is 1/1, so 2/2 adds
// neither brackets nor fraction.
TEST(TestiCalcolo, QuotaEquivalenteAUnoSenzaParentesi)
{
    EXPECT_EQ(TestoCalcoloValore(100, 1, 10, 0, 0, 2, 2), QString::fromUtf8("= € 100,00 x 1,00 x m² 10,00"));
}

} // namespace
