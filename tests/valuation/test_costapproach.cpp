/*
 * Checks the calculation that starts when a cost field of a bound property record changes. A test
 * fills the record, binds it, then writes the construction cost; the sum of costs, area value,
 * value as new, cost value and, for some methods, the overall total follow from that one write.
 * Values set before binding act as plain starting data, which lets a test seed a number and later
 * see whether it was overwritten. Other tests cover the area row kept in the cost file and the
 * captions and visibility of the window's elements.
 */
#include "documentovalutazione.h"
#include "valuation/costapproach.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Writes the values in list order. They are all doubles, so an integer needs an explicit cast
// inside the braces. Called before binding, so no calculation runs between one value and the next.
void scriviTutti(DocumentoValutazione &d, std::initializer_list<std::pair<const char *, double>> valori)
{
    for (const auto &[nome, valore] : valori)
        d.scrivi(nome, valore);
}

// Area value of the chain by mode, from a construction cost written after binding.
struct CasoArea {
    const char *name;
    int nModalita;
    // Both percentages are whole numbers, 20 meaning 20 %. Modes 2 and 3 use both, mode 1 only
    // this one, and mode 0 only the surface and unit value below.
    double nPercArea;
    double nPercUtile;
    double nSuperficie;
    double nUnitario;
    double nValoreArea;
};
VALTOR_PRINT_CASE_NAME(CasoArea)

class AreaTest : public ::testing::TestWithParam<CasoArea> { };

TEST_P(AreaTest, ValoreDellAreaPerModalita)
{
    const CasoArea &c = GetParam();
    DocumentoValutazione d(8);
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(c.nModalita);
    // 123 is a marker for the total area value: if it is still there afterwards, the calculation
    // did not write the field.
    scriviTutti(d,
        {{"CA_PERCVALOREAREA", c.nPercArea}, {"CA_PERCUTILE4AREA", c.nPercUtile}, {"SUPERFICIEAREA", c.nSuperficie},
            {"VALOREAREAUNI", c.nUnitario}, {"VALOREAREATOT", 123}});
    d.IMMOBILI.post();
    d.lega();

    // This single write starts the whole calculation. The sum of costs checked next leaves the
    // area out; the value as new adds it.
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    EXPECT_DOUBLE_EQ(d.valore("CA_SOMMACOSTO"), 100000);
    EXPECT_DOUBLE_EQ(d.valore("VALOREAREATOT"), c.nValoreArea);
    EXPECT_DOUBLE_EQ(d.valore("CA_VALORENUOVO"), 100000 + c.nValoreArea);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 100000 + c.nValoreArea);
}

// With P = 20 % and U = 10 %, mode 2 gives 100,000 x 0.2 x 1.1 / (1 - 0.2) = 27,500, and mode 3
// divides by 1 - 0.2 x 1.1 = 0.78, giving 28,205.13. A divisor of zero (P = 100 %) or below (1 -
// 0.8 x 1.3 = -0.04) gives 0.
INSTANTIATE_TEST_SUITE_P(Modalita, AreaTest,
    ::testing::Values(CasoArea {"manuale", 0, 20, 10, 400, 50, 20000},
        CasoArea {"percentuale_del_costo", 1, 20, 10, 0, 0, 20000},
        CasoArea {"complementare_su_cc", 2, 20, 10, 0, 0, 27500},
        CasoArea {"complementare_su_cc_e_area", 3, 20, 10, 0, 0, 28205.13},
        CasoArea {"complementare_divisore_nullo", 2, 100, 10, 0, 0, 0},
        CasoArea {"complementare_divisore_negativo", 3, 80, 30, 0, 0, 0},
        // An unknown mode writes nothing.
        CasoArea {"modalita_sconosciuta", 7, 20, 10, 0, 0, 123}));

// Reconstruction and transformation: the cost value, the missing works and the calculation text.
struct CasoCosto {
    const char *name;
    int nTipoCalcolo;
    double nCosto;
    double nRicavi;
    double nDeprezzamento;
    double nSal;
    double nValoreFinale;
    // The owned share is 1 / nDivisore. Both 0 and 1 mean the whole property, and the text then
    // has no "x 1 / n" part.
    qint64 nDivisore;
    double nValore;
    // Starts at -1, so an expected -1 means the field was not touched, while 0 is a real result.
    double nMancanti;
    const char *cTesto;
};
VALTOR_PRINT_CASE_NAME(CasoCosto)

class CatenaCostoTest : public ::testing::TestWithParam<CasoCosto> { };

TEST_P(CatenaCostoTest, ValoreETesto)
{
    const CasoCosto &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    DocumentoValutazione d(8);
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOCALCOLO").setAsInteger(c.nTipoCalcolo);
    // Reconstruction takes the area as 20 % of the costs; transformation uses the manual mode,
    // with no surface given and so no area value.
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(c.nTipoCalcolo == 0 ? 1 : 0);
    scriviTutti(d,
        {{"CA_PERCVALOREAREA", 20}, {"CA_SPESETECNICHE", 10000}, {"CA_ONERI", 5000}, {"CA_UTILI", c.nRicavi},
            {"CA_DEPREZZAMENTO", c.nDeprezzamento}, {"CA_TOTALESAL", c.nSal}, {"CA_VALORECOMMFINALE", c.nValoreFinale},
            {"QUOTASTIMATADIVORE", double(c.nDivisore)}, {"CA_LAVORIMANCANTI", -1}});
    d.IMMOBILI.post();
    d.lega();

    d.scrivi("COSTOCOSTRUZIONETOT", c.nCosto);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), c.nValore);
    EXPECT_DOUBLE_EQ(d.valore("CA_LAVORIMANCANTI"), c.nMancanti);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), c.nValore);
    EXPECT_EQ(d.finestra.didascalie.value(ElementiValutazione::TestoValoreCosto), QString::fromUtf8(c.cTesto));
}

// In a transformation the missing works are the costs less the works done, never below zero:
// 100,000 - 30,000 = 70,000, and 250,000 - 70,000 = 180,000. Works of 120,000 exceed the costs, so
// nothing is deducted. A negative depreciation is added, and the text shows a plus sign with the
// positive amount.
INSTANTIATE_TEST_SUITE_P(Esempi, CatenaCostoTest,
    ::testing::Values(
        // S = 115,000, A = 23,000, N = 138,000: (138,000 - 30,000) / 2; the missing works are left alone.
        CasoCosto {
            "ricostruzione", 0, 100000, 0, 30000, 0, 0, 2, 54000, -1, "= ( € 138.000,00 - € 30.000,00 ) x 1 / 2"},
        CasoCosto {"incremento", 0, 100000, 0, -2000, 0, 0, 1, 140000, -1, "= € 138.000,00 + € 2.000,00"},
        CasoCosto {"senza_deprezzamento_con_quota", 0, 100000, 0, 0, 0, 0, 2, 69000, -1, "= € 138.000,00 x 1 / 2"},
        CasoCosto {"quota_zero_intera", 0, 100000, 0, 0, 0, 0, 0, 138000, -1, "= € 138.000,00"},
        // S = 100,000 + 10,000 + 5,000 - 15,000 revenues.
        CasoCosto {"trasformazione_sal_oltre_il_costo", 1, 100000, 15000, 0, 120000, 250000, 2, 125000, 0,
            "= € 250.000,00 x 1 / 2"},
        CasoCosto {"trasformazione_lavori_mancanti", 1, 100000, 15000, 0, 30000, 250000, 1, 180000, 70000,
            "= € 250.000,00 - (€ 100.000,00 -  € 30.000,00)"},
        CasoCosto {"trasformazione_senza_sal", 1, 100000, 15000, 0, 0, 250000, 2, 75000, 100000,
            "= ( € 250.000,00 - € 100.000,00 ) x 1 / 2"}));

struct CasoTotaleCosto {
    const char *name;
    // A sum of method flags, as the cases show: 1 direct comparison, 2 market comparison, 4
    // income, 8 cost.
    qint64 nMetodologia;
    bool lScritto;
};
VALTOR_PRINT_CASE_NAME(CasoTotaleCosto)

class TotaleCostoTest : public ::testing::TestWithParam<CasoTotaleCosto> { };

// The cost value and its text are computed for every combination. The overall total is replaced
// only if flag 8 is set and neither 1 nor 2 is; otherwise the seeded 777 must survive.
TEST_P(TotaleCostoTest, IlValoreDiCostoSostituisceIlTotaleSoloSenzaConfronto)
{
    const CasoTotaleCosto &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    DocumentoValutazione d(c.nMetodologia);
    d.scrivi("VALORESTIMATOTOT", 777);
    d.IMMOBILI.post();
    d.lega();

    d.scrivi("COSTOCOSTRUZIONETOT", 50000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 50000);
    EXPECT_EQ(d.finestra.didascalie.value(ElementiValutazione::TestoValoreCosto), QStringLiteral("= € 50.000,00"));
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), c.lScritto ? 50000 : 777);
}

INSTANTIATE_TEST_SUITE_P(Metodi, TotaleCostoTest,
    ::testing::Values(CasoTotaleCosto {"solo_costo", 8, true}, CasoTotaleCosto {"con_confronto_diretto", 1 + 8, false},
        CasoTotaleCosto {"con_market_comparison", 2 + 8, false}, CasoTotaleCosto {"costo_e_reddito", 4 + 8, true},
        CasoTotaleCosto {"non_selezionato", 4, false}));

// ---------------------------------------------------------------- developer's profit and layout

class UtilePromotoreTest : public ::testing::Test {
protected:
    // Area mode 1 at 20 % is set before binding, so each test begins with a bound record and no
    // cost written yet.
    void SetUp() override
    {
        d.cartella = cartella.path();
        d.finestra.idNodo = 1;
        InModifica(d.IMMOBILI);
        d.immobile("CA_TIPOVALOREAREA").setAsInteger(1);
        d.scrivi("CA_PERCVALOREAREA", 20);
        d.IMMOBILI.post();
        d.lega();
    }
    QString file() const { return QDir(cartella.path()).filePath("COSTAPPROACH.XML"); }
    // Loads the file anew at each call. A dataset returned earlier does not follow later saves, so
    // tests call this again after each recalculation.
    std::unique_ptr<ClientDataSet> righe() const
    {
        auto t = std::make_unique<ClientDataSet>();
        t->loadFromFile(file());
        return t;
    }

    // Declared before the document, and so destroyed after it.
    TempFolder cartella;
    DocumentoValutazione d {8};
};

// The area row in the file is both output and input: the calculation writes its base amount, then
// reads its percentage back to get the developer's profit.
TEST_F(UtilePromotoreTest, LaRigaDellAreaSegueIlValoreESuaPercentuale)
{
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    auto t = righe();
    // The calculation by itself stores just the area row, even though a construction cost of
    // 100,000 is present as well.
    ASSERT_EQ(t->recordCount(), 1);
    t->first();
    EXPECT_EQ(t->fieldByName("DESCRIZIONE").asString(), QStringLiteral("Valore dell'area"));
    EXPECT_EQ(t->fieldByName("TIPO").asInteger(), 4);
    EXPECT_EQ(t->fieldByName("ORDINE").asInteger(), 4);
    EXPECT_DOUBLE_EQ(t->fieldByName("COSTO").asFloat(), 20000);

    // 10 % of the area's value, as list 4 would set it.
    t->edit();
    t->fieldByName("INCIDENZA").setAsFloat(10);
    t->post();
    // Saved in binary form under the same XML file name; the next calculation must read it all the
    // same.
    t->saveToFile(file(), PacketFormat::Binary);
    // Writing the same cost again is enough to start the calculation. 10 % of 20,000 is 2,000, and
    // 100,000 + 20,000 + 2,000 = 122,000.
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    EXPECT_DOUBLE_EQ(d.valore("CA_UTILEPROMOTORE"), 2000);
    EXPECT_DOUBLE_EQ(d.valore("CA_VALORENUOVO"), 122000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 122000);

    // The area base of a building under works is the same row, renamed.
    InModifica(d.IMMOBILI);
    // Changing the kind of calculation must update the description in place. A second row would
    // count the area twice as a base for the profit.
    d.immobile("CA_TIPOCALCOLO").setAsInteger(1);
    t = righe();
    ASSERT_EQ(t->recordCount(), 1);
    t->first();
    EXPECT_EQ(t->fieldByName("DESCRIZIONE").asString(), QStringLiteral("Valore attuale del bene"));
}

// Without a node or a folder the area row has nowhere to go, so the file step is skipped while the
// values are still computed.
TEST_F(UtilePromotoreTest, SenzaNodoOCartellaNessunFile)
{
    // Cleared after binding, so this also shows that the node is looked up when the calculation
    // runs and not remembered from the binding.
    d.finestra.idNodo.reset();
    d.scrivi("COSTOCOSTRUZIONETOT", 100000);
    EXPECT_FALSE(QFileInfo::exists(file()));

    DocumentoValutazione senzaCartella(8);
    senzaCartella.finestra.idNodo = 1;
    senzaCartella.lega();
    senzaCartella.scrivi("COSTOCOSTRUZIONETOT", 100000);
    // Without a folder the bare file name could end up in the working directory, so that place is
    // checked too.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("COSTAPPROACH.XML")));
    EXPECT_DOUBLE_EQ(senzaCartella.valore("VALORESTIMATOCOS"), 100000);
}

// One document goes through all the modes in turn, so each step must also undo what the previous
// one set. Mode 0 shows surface and unit value and lets the area value be edited; modes 1 to 3
// make it read-only and show the percentage, and 2 and 3 add the profit percentage.
TEST(LayoutCosto, ModalitaDellArea)
{
    DocumentoValutazione d(8);
    d.lega();
    using namespace ElementiValutazione;
    for (int nModalita : {0, 1, 2, 3}) {
        SCOPED_TRACE(nModalita);
        InModifica(d.IMMOBILI);
        d.immobile("CA_TIPOVALOREAREA").setAsInteger(nModalita);
        EXPECT_EQ(d.finestra.visibili.value(PercentualeArea), nModalita != 0);
        EXPECT_EQ(d.finestra.visibili.value(PercentualeUtileArea), nModalita >= 2);
        EXPECT_EQ(d.finestra.solaLettura.value(EditorValoreArea), nModalita != 0);
        EXPECT_EQ(d.finestra.visibili.value(ValoreAreaUnitario), nModalita == 0);
        EXPECT_EQ(d.finestra.visibili.value(SuperficieArea), nModalita == 0);
        EXPECT_EQ(d.finestra.aggiornamenti, 0);
    }
}

TEST(LayoutCosto, SenzaCostApproachLaModalitaNonTocca)
{
    DocumentoValutazione d(1);
    d.lega();
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(2);
    // Asks whether the element was ever set, because a lookup of its value would give false both
    // for a hidden element and for one never touched.
    EXPECT_FALSE(d.finestra.visibili.contains(ElementiValutazione::PercentualeArea));
}

// Starts in area mode 2 on purpose, to show that moving to a transformation forces the manual
// mode.
TEST(LayoutCosto, RicostruzioneETrasformazione)
{
    DocumentoValutazione d(8);
    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOVALOREAREA").setAsInteger(2);
    d.IMMOBILI.post();
    d.lega();
    using namespace ElementiValutazione;
    // Captions of one element in the two kinds of calculation; both columns are checked, so the
    // change is tested in each direction.
    struct Atteso {
        QString elemento;
        const char *ricostruzione;
        const char *trasformazione;
    };
    const Atteso didascalie[] = {{ValoreAreaUnitario, "Valore area unitario al m²:", "Valore al m²:"},
        {SuperficieArea, "Superficie area, m²:", "Superficie, m²:"},
        {ValoreArea, "Valore dell'area:", "Valore attuale del bene:"},
        {ValoreNuovo, "Valore al nuovo:", "Costo totale dell'intervento:"},
        {ValoreCosto, "Valore di costo:", "Valore commerciale:"}};

    InModifica(d.IMMOBILI);
    d.immobile("CA_TIPOCALCOLO").setAsInteger(1);
    EXPECT_EQ(d.immobile("CA_TIPOVALOREAREA").asInteger(), 0);
    EXPECT_FALSE(d.finestra.visibili.value(ModalitaValoreArea));
    EXPECT_FALSE(d.finestra.visibili.value(GruppoDeprezzamento));
    for (const QString &e : {StatoAvanzamentoLavori, ValoreFineLavori, LavoriMancanti, Ricavi, SpazioRicavi})
        EXPECT_TRUE(d.finestra.visibili.value(e)) << e.toStdString();
    for (const Atteso &a : didascalie)
        EXPECT_EQ(d.finestra.didascalie.value(a.elemento), QString::fromUtf8(a.trasformazione));

    d.immobile("CA_TIPOCALCOLO").setAsInteger(0);
    // Going back to reconstruction does not restore the earlier mode 2: the forced 0 stays,
    // although the choice is visible again.
    EXPECT_EQ(d.immobile("CA_TIPOVALOREAREA").asInteger(), 0);
    EXPECT_TRUE(d.finestra.visibili.value(ModalitaValoreArea));
    EXPECT_TRUE(d.finestra.visibili.value(GruppoDeprezzamento));
    for (const QString &e : {StatoAvanzamentoLavori, ValoreFineLavori, LavoriMancanti, Ricavi, SpazioRicavi})
        EXPECT_FALSE(d.finestra.visibili.value(e)) << e.toStdString();
    for (const Atteso &a : didascalie)
        EXPECT_EQ(d.finestra.didascalie.value(a.elemento), QString::fromUtf8(a.ricostruzione));
    EXPECT_EQ(d.finestra.aggiornamenti, 0);
}

// The profit field does not start the calculation when written, so the cost value stays at 10,000.
TEST(LayoutCosto, UnUtileDigitatoEntraAllaProssimaCatena)
{
    DocumentoValutazione d(8);
    d.lega();
    d.scrivi("COSTOCOSTRUZIONETOT", 10000);
    d.scrivi("CA_UTILEPROMOTORE", 500);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 10000);
    // Writing the charges does start it, even with 0, and the typed 500 is then counted: 10,000 +
    // 500 = 10,500.
    d.scrivi("CA_ONERI", 0);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOCOS"), 10500);
}

} // namespace
