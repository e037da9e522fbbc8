/*
 * Checks the estimate by income capitalisation, from the net income and rate to the value, its
 * explanatory text and the estimated total. The first tests store inputs in a document, bind it
 * with lega and then write one more field, whose change triggers the recalculation. The next group
 * opens the net income dialog from its button and checks how expenses reduce the gross income and
 * are kept in a file between openings. The last group covers the dialog that derives a rate from
 * income and market value. Modal dialogs are driven by handlers installed before the call that
 * opens them.
 */
#include "documentovalutazione.h"
#include "valuation/capitalizzazionereddito.h"
#include "valuation/modellogrigliavalutazione.h"
#include "valuation/tcalcolasaggioordinarioform.h"
#include "valuation/tstimaredditonettoannualeform.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Inputs stored before binding, the net income typed afterwards, and what the income handler makes of them.
struct CasoReddito {
    const char *name;
    double nReddito;
    double nSaggio;
    double nAdeguamenti;
    double nMiglioramenti;
    // The estimated share as a fraction, nDividendo / nDivisore.
    qint64 nDividendo;
    qint64 nDivisore;
    double nValore;
    const char *cTesto;
    // Divisor found in the record afterwards; it differs from nDivisore when a zero share has been
    // replaced by 1.
    qint64 nDivisoreFinale;
};
VALTOR_PRINT_CASE_NAME(CasoReddito)

class RedditoTest : public ::testing::TestWithParam<CasoReddito> { };

TEST_P(RedditoTest, ValoreETestoDiCalcolo)
{
    const CasoReddito &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    DocumentoValutazione d(4);
    d.scrivi("SAGGIOCAPITALIZZAZIONE", c.nSaggio);
    d.scrivi("IMPORTOADEGUAMENTI", c.nAdeguamenti);
    d.scrivi("IMPORTOMIGLIORAMENTI", c.nMiglioramenti);
    d.scrivi("QUOTASTIMATADIVENDO", double(c.nDividendo));
    d.scrivi("QUOTASTIMATADIVORE", double(c.nDivisore));
    // The inputs are posted before binding, so the write of the net income that follows is the
    // change that sets off the calculation.
    d.IMMOBILI.post();
    d.lega();

    d.scrivi("REDDITONETTOANNUALE", c.nReddito);

    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATORED"), c.nValore);
    EXPECT_EQ(d.finestra.didascalie.value(ElementiValutazione::TestoValoreReddito), QString::fromUtf8(c.cTesto));
    EXPECT_EQ(d.immobile("QUOTASTIMATADIVORE").asLargeInt(), c.nDivisoreFinale);
    // Income capitalisation alone gives the total.
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), c.nValore);
}

// The value is income / rate x 100, rounded to cents: 12,000 / 3.5 percent = 342,857.14.
// Adjustments are subtracted and improvements added before the share is applied; a part that has
// no effect is left out of the text. A share of 0 / 0 counts as the whole, and its divisor is
// stored as 1. With a negative income the plain quotient remains, -3,500 / 3.5 percent = -100,000,
// and a zero rate gives 0 instead of a division.
INSTANTIATE_TEST_SUITE_P(Esempi, RedditoTest,
    ::testing::Values(CasoReddito {"capitalizzato", 12000, 3.5, 0, 0, 1, 1, 342857.14, "= € 12.000,00 / 3,50%", 1},
        // (342,857.14 - 5,000) / 2
        CasoReddito {"quota_e_adeguamenti", 12000, 3.5, 5000, 0, 1, 2, 168928.57,
            "= ( € 12.000,00 / 3,50% - € 5.000,00 ) x 1 / 2", 2},
        CasoReddito {"miglioramenti", 12000, 4, 0, 2000, 1, 1, 302000, "= € 12.000,00 / 4,00% + € 2.000,00", 1},
        CasoReddito {"quota_zero_intera", 7000, 3.5, 0, 0, 0, 0, 200000, "= € 7.000,00 / 3,50%", 1},
        // Neither adjustments nor share on a negative value, and no text.
        CasoReddito {"reddito_negativo", -3500, 3.5, 5000, 0, 1, 2, -100000, "", 2},
        CasoReddito {"saggio_zero", 12000, 0, 0, 0, 1, 1, 0, "", 1}));

// Which selections let the income value become the estimated total.
struct CasoTotale {
    const char *name;
    qint64 nMetodologia;
    // Whether the income value replaces the total already stored.
    bool lScritto;
};
VALTOR_PRINT_CASE_NAME(CasoTotale)

class TotaleRedditoTest : public ::testing::TestWithParam<CasoTotale> { };

TEST_P(TotaleRedditoTest, SoloSenzaConfrontoEDalMetodoScelto)
{
    const CasoTotale &c = GetParam();
    DocumentoValutazione d(c.nMetodologia);
    d.scrivi("SAGGIOCAPITALIZZAZIONE", 4);
    // A recognisable amount that no calculation here produces: if it is still there at the end,
    // the total was not written.
    d.scrivi("VALORESTIMATOTOT", 777);
    d.IMMOBILI.post();
    d.lega();

    d.scrivi("REDDITONETTOANNUALE", 8000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATORED"), 200000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), c.lScritto ? 200000 : 777);
}

// The methods are flags added together: 4 is income, 8 cost, 1 and 2 the two comparisons, 16 the
// free estimate. The income value is worked out in each case, 8,000 / 4 percent = 200,000, and
// only its passage to the total depends on the selection: it needs 4 and neither 1 nor 2.
INSTANTIATE_TEST_SUITE_P(Metodi, TotaleRedditoTest,
    ::testing::Values(CasoTotale {"solo_reddito", 4, true}, CasoTotale {"con_confronto_diretto", 1 + 4, false},
        CasoTotale {"con_market_comparison", 2 + 4, false},
        // Both methods without comparison: the one recomputed last.
        CasoTotale {"reddito_e_costo", 4 + 8, true},
        // The adjustments run the income handler also when it is not selected.
        CasoTotale {"non_selezionato", 8, false}, CasoTotale {"stima_libera", 16, false}));

TEST(Reddito, LeRettificheNonDannoAlCostoIlTotaleDelReddito)
{
    DocumentoValutazione d(4);
    d.scrivi("SAGGIOCAPITALIZZAZIONE", 4);
    d.IMMOBILI.post();
    d.lega();
    d.scrivi("REDDITONETTOANNUALE", 8000);
    // Changing an adjustment after the income recalculates the value, 200,000 - 1,000 = 199,000,
    // and the total must follow it.
    d.scrivi("IMPORTOADEGUAMENTI", 1000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATORED"), 199000);
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOTOT"), 199000);
}

// ---------------------------------------------------------------- net income dialog

class RedditoNettoTest : public ::testing::Test {
protected:
    // The folder is assigned first and the document bound last, so the rate and gross income are
    // already in the record when the handlers become active.
    void SetUp() override
    {
        d.cartella = cartella.path();
        d.scrivi("SAGGIOCAPITALIZZAZIONE", 5);
        d.scrivi("REDDITOLORDOANNUALE", 10000);
        d.IMMOBILI.post();
        d.lega();
    }
    // Chooses whether expenses are read as percentages of the gross income (true) or as amounts.
    // It posts the record, so the dialog opens on a stored choice.
    void percentuale(bool lPercentuale)
    {
        InModifica(d.IMMOBILI);
        d.immobile("INPUTPERC").setAsBoolean(lPercentuale);
        d.IMMOBILI.post();
    }
    static TStimaRedditoNettoAnnualeForm &form(QDialog &dialogo)
    {
        return dynamic_cast<TStimaRedditoNettoAnnualeForm &>(dialogo);
    }
    // The value goes into the row that locate has made current. If the item is missing the
    // assertion leaves this function, so that no other row is overwritten.
    static void scriviSpesa(TStimaRedditoNettoAnnualeForm &f, const QString &voce, double valore)
    {
        ClientDataSet &spese = f.ClientDataSetSPESESAGGI;
        ASSERT_TRUE(spese.locate("DESCRIZIONE", {voce}));
        spese.edit();
        spese.fieldByName("VALORE").setAsFloat(valore);
        spese.post();
    }

    ScopedFormatSettings formato {u',', u'.'};
    // Declared before the document, so it is destroyed after it and the folder outlives its user.
    TempFolder cartella;
    DocumentoValutazione d {4};
};

TEST_F(RedditoNettoTest, LePercentualiSiApplicanoAlRedditoLordo)
{
    percentuale(true);
    ScopedModalHandler h([&](QDialog &dialogo) {
        TStimaRedditoNettoAnnualeForm &f = form(dialogo);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Stima reddito netto annuale"));
        QStringList voci;
        ClientDataSet &spese = f.ClientDataSetSPESESAGGI;
        for (spese.first(); !spese.eof(); spese.next())
            voci << spese.fieldByName("DESCRIZIONE").asString();
        EXPECT_EQ(voci,
            QStringList({"Manutenzione straordinaria", "Reintegrazione", "Improduttività", "Assicurazioni",
                "Servizi generali", "Amministrazione", "IMU", "IRPEF", "IRPEG (individuale)", "Altre imposte"}));
        // The heading of the value column and the visibility of the following ones depend on the
        // input mode; the next test checks the opposite case.
        EXPECT_EQ(f.cxGridSPESEModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("%"));
        EXPECT_FALSE(f.cxGridSPESE->isColumnHidden(2));
        EXPECT_TRUE(f.cxGridSPESEModel->SolaLettura(QStringLiteral("DESCRIZIONE")));
        scriviSpesa(f, QStringLiteral("IMU"), 14);
        f.cxButtonCHIUDI->click();
    });
    // Returns only once the handler has closed the dialog, so the results can be read straight
    // afterwards.
    d.valutazione->Reddito().cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick();
    ASSERT_EQ(h.handled(), 1);

    // 10,000 less 14 % of it.
    EXPECT_DOUBLE_EQ(d.valore("REDDITONETTOANNUALE"), 8600);
    // 8,600 at the 5 percent set up for the fixture: 8,600 / 0.05 = 172,000.
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATORED"), 172000);
    // The button's code has posted the new income itself, leaving no edit pending.
    EXPECT_EQ(d.IMMOBILI.state(), DataSetState::Browse);
    ClientDataSet salvate;
    salvate.loadFromFile(QDir(cartella.path()).filePath("SPESESAGGI.XML"));
    // All ten items are saved, including those without a value.
    EXPECT_EQ(salvate.recordCount(), 10);
}

TEST_F(RedditoNettoTest, GliImportiSiSottraggonoELeVociRestano)
{
    percentuale(true);
    ScopedModalHandler prima([&](QDialog &dialogo) {
        scriviSpesa(form(dialogo), QStringLiteral("IMU"), 14);
        form(dialogo).cxButtonCHIUDI->click();
    });
    // Called directly, the function returns the net income: 10,000 - 14 percent = 8,600. This
    // first pass also leaves the 14 for IMU in the folder for the second one.
    EXPECT_DOUBLE_EQ(StimaRedditoNetto(
                         {d.IMMOBILI, d.DATI, d.SUPERFICI, d.COEFFICIENTI, nullptr, nullptr, nullptr, cartella.path()}),
        8600);

    // The stored 14 is not converted when the mode changes: it was a percentage and is now an
    // amount.
    percentuale(false);
    ScopedModalHandler seconda([&](QDialog &dialogo) {
        TStimaRedditoNettoAnnualeForm &f = form(dialogo);
        // The items come back from the file; the standard list is not added to them a second time.
        EXPECT_EQ(f.ClientDataSetSPESESAGGI.recordCount(), 10);
        EXPECT_EQ(f.cxGridSPESEModel->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Importo"));
        EXPECT_TRUE(f.cxGridSPESE->isColumnHidden(2));
        EXPECT_TRUE(f.cxGridSPESE->isColumnHidden(3));
        // A gross income typed and not yet left counts.
        QLineEdit *lordo = f.cxDBCurrencyEditREDDITOLORDOANNUALE;
        // Selecting the old amount first makes the typed digits replace it instead of joining it.
        lordo->selectAll();
        QTest::keyClicks(lordo, QStringLiteral("20000"));
        f.cxButtonCHIUDI->click();
    });
    d.valutazione->Reddito().cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick();
    EXPECT_DOUBLE_EQ(d.valore("REDDITOLORDOANNUALE"), 20000);
    // 14 is subtracted as it stands, giving 19,986; as a percentage it would have given 17,200.
    EXPECT_DOUBLE_EQ(d.valore("REDDITONETTOANNUALE"), 20000 - 14);
}

TEST_F(RedditoNettoTest, ChiusoSenzaChiudiNonCambiaNulla)
{
    d.scrivi("REDDITONETTOANNUALE", 3000);
    d.IMMOBILI.post();
    // Closes the dialog without its own button, so the net income of 3,000 must survive.
    ScopedModalHandler h([&](QDialog &dialogo) { dialogo.reject(); });
    d.valutazione->Reddito().cxDBButtonEditREDDITONETTOANNUALEPropertiesButtonClick();
    EXPECT_EQ(h.handled(), 1);
    EXPECT_DOUBLE_EQ(d.valore("REDDITONETTOANNUALE"), 3000);
    // The items are kept even so.
    EXPECT_TRUE(QFileInfo::exists(QDir(cartella.path()).filePath("SPESESAGGI.XML")));
}

// ---------------------------------------------------------------- ordinary rate dialog

struct CasoSaggio {
    const char *name;
    const char *cReddito;
    const char *cValore;
    // When false the texts reach the check exactly as set, which is how a missing euro sign can be
    // tested.
    bool lRiformatta; // the texts go through the editors' own rewriting
    // Also 0 when the input is refused, so the message is what tells a refusal from a real rate of
    // zero.
    double nSaggio;
    const char *cMessaggio; // empty when the dialog closes
};
VALTOR_PRINT_CASE_NAME(CasoSaggio)

class SaggioOrdinarioTest : public ::testing::TestWithParam<CasoSaggio> { };

TEST_P(SaggioOrdinarioTest, SaggioOMessaggio)
{
    const CasoSaggio &c = GetParam();
    ScopedFormatSettings formato(u',', u'.');
    ScriptedPrompter prompter;
    bool lAperta = false;
    ScopedModalHandler h([&](QDialog &dialogo) {
        auto &f = dynamic_cast<TCalcolaSaggioOrdinarioForm &>(dialogo);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Calcola saggio ordinario"));
        EXPECT_EQ(f.cxTextEditREDDITOANNUO->text(), QStringLiteral("€ 0,00"));
        f.cxTextEditREDDITOANNUO->setText(QString::fromUtf8(c.cReddito));
        f.cxTextEditVALOREMERCATO->setText(QString::fromUtf8(c.cValore));
        if (c.lRiformatta) {
            // Called by hand to give the texts the form the check accepts, for example "1500" with
            // the euro sign and two decimals.
            f.cxTextEditREDDITOANNUOPropertiesEditValueChanged();
            f.cxTextEditVALOREMERCATOPropertiesEditValueChanged();
        }
        f.cxButtonCHIUDI->click();
        // Read inside the handler, right after the click, while the dialog still exists: it is
        // still visible if the input was refused.
        lAperta = f.isVisible();
    });
    EXPECT_DOUBLE_EQ(CalcolaSaggioDaReddito(), c.nSaggio);
    const QString messaggio = QString::fromUtf8(c.cMessaggio);
    EXPECT_EQ(lAperta, !messaggio.isEmpty());
    EXPECT_EQ(prompter.messageTexts(), messaggio.isEmpty() ? QStringList() : QStringList({messaggio}));
}

// 1,500 / 30,000 is 5 percent. An income of zero is valid and closes the dialog with rate 0. A
// plain "1500" is refused for want of the euro sign, and "x €" is refused although it has one,
// because no number goes with it. When both texts are wrong, a single message names both.
INSTANTIATE_TEST_SUITE_P(Casi, SaggioOrdinarioTest,
    ::testing::Values(CasoSaggio {"saggio_5", "1500", "30000", true, 5, ""},
        CasoSaggio {"reddito_zero", "0", "30000", true, 0, ""},
        CasoSaggio {"senza_euro", "1500", " € 30.000,00", false, 0,
            "Non è stato inserito un valore di tipo numerico per il \"Reddito annuo\"."},
        CasoSaggio {"valore_mancante", " € 1.500,00", "", false, 0,
            "Non è stato inserito un valore di tipo numerico per il \"Valore di mercato\"."},
        CasoSaggio {"nessuno", "abc", "x €", false, 0,
            "Non è stato inserito un valore di tipo numerico per il \"Reddito annuo\" e il \"Valore di mercato\"."}));

TEST(SaggioOrdinario, RiscritturaDegliEditor)
{
    ScopedFormatSettings formato(u',', u'.');
    EXPECT_EQ(TestoEuroSaggio(QStringLiteral("1500,5")), QStringLiteral(" € 1.500,50"));
    // Text already in the final form passes through unchanged, so rewriting it twice does no harm.
    EXPECT_EQ(TestoEuroSaggio(QStringLiteral(" € 30.000,00")), QStringLiteral(" € 30.000,00"));
}

} // namespace
