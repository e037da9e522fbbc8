/*
 * Drives the surface and coefficient rows of a bound valuation document and checks what the
 * program derives from them. Values go in through the dataset fields, and the handlers attached by
 * lega() fill the commercial surface, the formula text, the row order and the owning property. The
 * formula cases run under explicit separators, because the same text means different numbers in
 * different locales. The coefficient tests multiply the rows into COEFFGLOBALE and follow that
 * write into the unit value. Small helpers for hints, highlighting, footer text and column
 * visibility are checked as well.
 */
#include "common/tformulaform.h"
#include "documentovalutazione.h"
#include "valuation/superficicoefficienti.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class SuperficiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handlers must be bound before a row is appended, since they fill its order and
        // owner. The focused node is then set to the property, which new rows take as IDIMMOBILE.
        d.lega();
        id = d.immobile("IDUNICO").asLargeInt();
        d.finestra.idNodo = id;
    }

    Field &superficie(const char *nome) { return d.SUPERFICI.fieldByName(nome); }
    // A new surface row, as the grid appends it.
    void appendi(double nLorda, double nPercentuale)
    {
        // The percentage is given in whole points, so 25 means a quarter. The row is posted at the
        // end, so a test must call edit() before it changes a field again.
        d.SUPERFICI.append();
        superficie("SUPLORDA").setAsFloat(nLorda);
        superficie("COEFFICIENTE").setAsFloat(nPercentuale);
        d.SUPERFICI.post();
    }

    DocumentoValutazione d;
    qint64 id = 0;
};

TEST_F(SuperficiTest, SuperficieCommercialeDellaRiga)
{
    // 120 at 25 % gives 120 * 25 / 100 = 30. Changing only the coefficient to 100 must recompute
    // the same row to 120.
    appendi(120, 25);
    EXPECT_DOUBLE_EQ(superficie("SUPCOMM").asFloat(), 30);
    d.SUPERFICI.edit();
    superficie("COEFFICIENTE").setAsFloat(100);
    EXPECT_DOUBLE_EQ(superficie("SUPCOMM").asFloat(), 120);
    // The field must still be linked after the derived values were written, or later edits would
    // no longer update the row.
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(superficie("SUPLORDA")));
    // The property's surface is the recomputation's business.
    EXPECT_EQ(d.valore("SUPCOMM"), 0);
}

// One typed text with the separators it is read under. The expected number and the expected
// display text are kept apart because they differ for errors and for zero.
struct CasoFormula {
    const char *name;
    QChar decimale;
    QChar migliaia;
    const char *cFormula;
    double nValore;
    const char *cMostrato;
};
VALTOR_PRINT_CASE_NAME(CasoFormula)

class FormulaTest : public SuperficiTest, public ::testing::WithParamInterface<CasoFormula> { };

TEST_P(FormulaTest, ImmissioneEVisualizzazione)
{
    const CasoFormula &c = GetParam();
    ScopedFormatSettings formato(c.decimale, c.migliaia);
    // A coefficient of 50 makes the expected commercial surface exactly half of the evaluated
    // formula.
    appendi(0, 50);
    d.SUPERFICI.edit();
    // setText is the path a typed cell takes: it stores the text as the formula and the result as
    // the value, whereas setAsFloat stores a number alone.
    superficie("SUPLORDA").setText(QString::fromUtf8(c.cFormula));
    EXPECT_EQ(superficie("FORMULASUPLORDA").asString(), QString::fromUtf8(c.cFormula));
    EXPECT_DOUBLE_EQ(superficie("SUPLORDA").asFloat(), c.nValore);
    EXPECT_DOUBLE_EQ(superficie("SUPCOMM").asFloat(), c.nValore / 2);
    EXPECT_EQ(superficie("SUPLORDA").displayText(), QString::fromUtf8(c.cMostrato));
    // Editing again offers the original formula, not its result, so even a wrong one such as 3+*2
    // can be corrected.
    EXPECT_EQ(superficie("SUPLORDA").editText(), QString::fromUtf8(c.cFormula));
    EXPECT_TRUE(d.valutazione->Legami().Attaccato(superficie("SUPLORDA")));
}

// 3,5*4+2 gives 14 + 2 = 16, shown with two decimals. A malformed formula counts as 0 but stays
// visible behind "Errore: ". An empty text and a formula worth zero, such as 2-2, both display as
// blank.
INSTANTIATE_TEST_SUITE_P(Formule, FormulaTest,
    ::testing::Values(CasoFormula {"italiano", u',', u'.', "3,5*4+2", 16, "16,00"},
        CasoFormula {"inglese", u'.', u',', "3.5*4+2", 16, "16.00"},
        CasoFormula {"migliaia", u',', u'.', "1234,5", 1234.5, "1.234,50"},
        CasoFormula {"errore", u',', u'.', "3+*2", 0, "Errore: 3+*2"}, CasoFormula {"vuota", u',', u'.', "", 0, ""},
        CasoFormula {"zero", u',', u'.', "2-2", 0, ""}));

// The real surface keeps a formula of its own: 10*10,5 gives 105. It does not enter the commercial
// surface, which stays at 100 * 100 / 100 = 100.
TEST_F(SuperficiTest, SuperficieRealeConLaSuaFormula)
{
    appendi(100, 100);
    d.SUPERFICI.edit();
    superficie("SUPREALE").setText("10*10,5");
    EXPECT_DOUBLE_EQ(superficie("SUPREALE").asFloat(), 105);
    EXPECT_EQ(superficie("FORMULASUPREALE").asString(), "10*10,5");
    EXPECT_EQ(superficie("SUPREALE").displayText(), "105,00");
    EXPECT_DOUBLE_EQ(superficie("SUPCOMM").asFloat(), 100);
}

// A value without a formula is edited as the bare number "85,5", without the padding of the
// display text. Feeding that text back must return the same value, so opening and leaving a cell
// changes nothing.
TEST_F(SuperficiTest, ValoreSenzaFormulaSiModificaComeNumero)
{
    appendi(85.5, 100);
    EXPECT_EQ(superficie("SUPLORDA").editText(), "85,5");
    d.SUPERFICI.edit();
    superficie("SUPLORDA").setText(superficie("SUPLORDA").editText());
    EXPECT_DOUBLE_EQ(superficie("SUPLORDA").asFloat(), 85.5);
}

TEST_F(SuperficiTest, EditorDiFormulaDellaCella)
{
    appendi(10, 50);
    // The handler has to exist before the call that opens the modal dialog. It plays the user: it
    // types 4*3,5 and saves, giving 14, and 7 at the row's 50 %.
    ScopedModalHandler h([](QDialog &dialogo) {
        auto &form = dynamic_cast<TFormulaForm &>(dialogo);
        form.cxMemoFORMULA->setPlainText("4*3,5");
        form.cxButtonSALVA->click();
    });
    d.valutazione->Superfici().ModificaFormulaSuperficie("SUPLORDA");
    EXPECT_EQ(h.handled(), 1);
    EXPECT_EQ(superficie("FORMULASUPLORDA").asString(), "4*3,5");
    EXPECT_DOUBLE_EQ(superficie("SUPLORDA").asFloat(), 14);
    EXPECT_DOUBLE_EQ(superficie("SUPCOMM").asFloat(), 7);
}

TEST_F(SuperficiTest, NuoveRigheInOrdineConLImmobileFocalizzato)
{
    appendi(10, 100);
    EXPECT_EQ(superficie("ORDINE").asLargeInt(), 1);
    EXPECT_EQ(superficie("IDIMMOBILE").asLargeInt(), id);
    appendi(20, 100);
    EXPECT_EQ(superficie("ORDINE").asLargeInt(), 2);

    // Insert before the first row: the window opens the gap and chooses the order.
    d.SUPERFICI.first();
    // A non-zero value here is the order the next appended row takes. Appending consumes it and
    // sets it back to 0, so later rows are numbered at the end again.
    d.valutazione->Superfici().nOrdineSuperfici = 1;
    d.SUPERFICI.edit();
    // The first row moves to 3 by hand to free order 1. The orders in use are then 3 and 2, and
    // the inserted row fills 1.
    superficie("ORDINE").setAsInteger(3);
    d.SUPERFICI.post();
    appendi(30, 100);
    EXPECT_EQ(superficie("ORDINE").asLargeInt(), 1);
    EXPECT_EQ(d.valutazione->Superfici().nOrdineSuperfici, 0);

    // No node focused: the current property.
    d.finestra.idNodo.reset();
    // With no focused node the row still belongs to the current property, and with 1, 2 and 3 in
    // use it gets order 4.
    d.SUPERFICI.last();
    appendi(40, 100);
    EXPECT_EQ(superficie("IDIMMOBILE").asLargeInt(), id);
    EXPECT_EQ(superficie("ORDINE").asLargeInt(), 4);
}

TEST_F(SuperficiTest, EventiDiInserimentoStaccatiPerLeCopie)
{
    // While the insertion events are detached, a new row keeps a null order, so a copy can bring
    // its own. That row does not raise the next number: the first row added after reattaching gets
    // 1.
    d.valutazione->SetEventiInserimento(false);
    appendi(10, 100);
    EXPECT_TRUE(superficie("ORDINE").isNull());
    d.valutazione->SetEventiInserimento(true);
    appendi(10, 100);
    EXPECT_EQ(superficie("ORDINE").asLargeInt(), 1);
}

TEST_F(SuperficiTest, SuggerimentiPiedeEEvidenziazione)
{
    d.SUPERFICI.append();
    superficie("NOTEDESCRIZIONE").setAsString("Vani principali");
    superficie("NOTECOEFFICIENTE").setAsString("Dal 25% al 35%");
    superficie("SUPLORDA").setText("3,5*4+2");
    superficie("SUPREALE").setText("120");
    d.SUPERFICI.post();
    // Joins the hint text and its image number, so one comparison covers both; "|0" means no hint
    // and no image.
    const auto suggerimento = [&](int colonna) {
        const SuggerimentoSuperficie s = SuggerimentoSuperfici(d.SUPERFICI, colonna);
        return s.cTesto + "|" + QString::number(s.nImmagine);
    };
    EXPECT_EQ(suggerimento(ColonnaDESCRIZIONE), "Vani principali|1");
    EXPECT_EQ(suggerimento(ColonnaSUPLORDA), "Formula: 3,5*4+2|2");
    EXPECT_EQ(suggerimento(ColonnaCOEFFICIENTE), "Dal 25% al 35%|3");
    EXPECT_EQ(suggerimento(ColonnaSUPREALE), "|0");
    EXPECT_EQ(suggerimento(ColonnaSUPCOMM), "|0");
    EXPECT_TRUE(FormulaSuperficieEvidenziata(d.SUPERFICI));
    d.SUPERFICI.edit();
    // A plain number typed over the formula removes the highlighting, even before the row is
    // posted.
    superficie("SUPLORDA").setText("95");
    EXPECT_FALSE(FormulaSuperficieEvidenziata(d.SUPERFICI));

    EXPECT_EQ(TestoPiedeSuperfici(0), "");
    EXPECT_EQ(TestoPiedeSuperfici(-1), "");
    EXPECT_EQ(TestoPiedeSuperfici(85.5), QString::fromUtf8("m² 85,50"));
}

TEST_F(SuperficiTest, DescrizioniSenzaTabulazioniNeACapo)
{
    d.SUPERFICI.append();
    // A tab, a CR LF pair and a lone line feed each become one space. The result is not trimmed,
    // so the trailing break in the coefficient's description leaves a space at its end.
    superficie("DESCRIZIONE").setAsString("Balcone\tlato sud\r\nverso\ncortile");
    EXPECT_EQ(superficie("DESCRIZIONE").asString(), "Balcone lato sud verso cortile");
    d.COEFFICIENTI.append();
    d.COEFFICIENTI.fieldByName("DESCRIZIONE").setAsString("Piano - terzo\r\n");
    EXPECT_EQ(d.COEFFICIENTI.fieldByName("DESCRIZIONE").asString(), "Piano - terzo ");
}

TEST_F(SuperficiTest, ColonnaSuperficieRealePerITerreni)
{
    d.scrivi("USASUPREALI", 1);
    // The fallback is true, so a visibility that was never recorded fails the check for hidden.
    // The check for visible below uses the default of false for the same reason.
    EXPECT_FALSE(d.finestra.visibili.value(ElementiValutazione::ColonnaSuperficieReale, true));
    d.scrivi("TIPO", 2);
    // The flag is written again after TIPO, so the column is decided with both values in place: it
    // shows only for TIPO 2 with the flag on.
    d.scrivi("USASUPREALI", 1);
    EXPECT_TRUE(d.finestra.visibili.value(ElementiValutazione::ColonnaSuperficieReale));
    d.scrivi("USASUPREALI", 0);
    EXPECT_FALSE(d.finestra.visibili.value(ElementiValutazione::ColonnaSuperficieReale, true));
}

// The methodology is a bit mask in which 2 marks the market comparison. An empty coefficient
// stands for a row whose field is never filled.
struct CasoCoefficienti {
    const char *name;
    qint64 nMetodologia;
    std::vector<std::optional<double>> aCoefficienti;
    double nGlobale;
};
VALTOR_PRINT_CASE_NAME(CasoCoefficienti)

class CoefficientiTest : public ::testing::TestWithParam<CasoCoefficienti> { };

TEST_P(CoefficientiTest, CoefficienteGlobale)
{
    const CasoCoefficienti &c = GetParam();
    DocumentoValutazione d(c.nMetodologia);
    d.lega();
    // COEFFGLOBALE starts at 0.5, a value no case expects, so a result of 1 proves that it was
    // written.
    d.scrivi("COEFFGLOBALE", 0.5);
    d.scrivi("VALORESTIMATOUNI", 1000);
    d.scrivi("SUPCOMM", 100);
    for (const std::optional<double> &v : c.aCoefficienti) {
        // The loop posts nothing itself, so the last row is still being edited when the product is
        // requested.
        d.COEFFICIENTI.append();
        if (v)
            d.COEFFICIENTI.fieldByName("COEFFICIENTE").setAsFloat(*v);
    }
    d.valutazione->Superfici().CalcolaCoeffGlobale();
    // A row's pending edit is posted before the product (the market comparison needs no rows).
    if ((c.nMetodologia & 2) == 0) {
        EXPECT_EQ(d.COEFFICIENTI.state(), DataSetState::Browse);
    }
    EXPECT_DOUBLE_EQ(d.valore("COEFFGLOBALE"), c.nGlobale);
    // The write runs the chain.
    EXPECT_DOUBLE_EQ(d.valore("VALORESTIMATOUNICOEFF"), 1000 * c.nGlobale);
}

// 0.9 * 1.1 gives 0.99; empty and zero rows are skipped, as a zero would wipe out the product.
// With no rows the result is the neutral 1. With bit 2 set, as in 1 + 2 + 4 = 7, the rows are
// ignored and the result is 1.
INSTANTIATE_TEST_SUITE_P(Righe, CoefficientiTest,
    ::testing::Values(CasoCoefficienti {"prodotto_senza_vuoti", 1, {0.9, std::nullopt, 1.1}, 0.99},
        CasoCoefficienti {"zero_saltato", 1, {0.9, 0.0, 1.1}, 0.99}, CasoCoefficienti {"nessuna_riga", 1, {}, 1},
        CasoCoefficienti {"market_comparison", 2, {0.9, 1.1}, 1},
        CasoCoefficienti {"market_comparison_con_altri", 1 + 2 + 4, {0.8}, 1}));

TEST(Coefficienti, SoloLeRigheDellImmobile)
{
    DocumentoValutazione d(1);
    d.lega();
    // The first row is given to another node, so its 0.5 must not enter the property's product.
    d.finestra.idNodo = 7;
    d.COEFFICIENTI.append();
    d.COEFFICIENTI.fieldByName("COEFFICIENTE").setAsFloat(0.5);
    d.COEFFICIENTI.post();
    d.finestra.idNodo = d.immobile("IDUNICO").asLargeInt();
    d.COEFFICIENTI.append();
    d.COEFFICIENTI.fieldByName("COEFFICIENTE").setAsFloat(0.95);
    d.COEFFICIENTI.post();
    // The numbering counts the other node's row too, because no range is set yet.
    EXPECT_EQ(d.COEFFICIENTI.fieldByName("ORDINE").asLargeInt(), 2);
    // The range has to be in place before the calculation. Without it the product would be 0.5 *
    // 0.95 = 0.475 instead of 0.95.
    d.COEFFICIENTI.setRange({*d.finestra.idNodo}, {*d.finestra.idNodo});
    d.valutazione->Superfici().CalcolaCoeffGlobale();
    EXPECT_DOUBLE_EQ(d.valore("COEFFGLOBALE"), 0.95);
}

} // namespace
