/*
 * Checks how a workbook takes formulas typed in the Italian form, stores them in the standard form
 * and computes them, and how numbers are shown the Italian way. A fixture fills a workbook of two
 * sheets; a test that needs results types its formulas, calls recalculate and only then reads the
 * cells. The parameterised formula tests inherit that data, so changing one of its cells changes
 * the expected numbers of many table rows. The shifting of references and the number formats are
 * tested on free functions, without a workbook.
 */
#include "platform/spreadsheet/numberformat.h"
#include "platform/spreadsheet/workbook.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// A workbook of two sheets filled the way a user types.
class Formule : public ::testing::Test {
protected:
    // gtest builds a new fixture object for every test, so no test sees the cells another has
    // typed. The cells hold plain numbers and one text, so nothing needs a recalculation yet.
    void SetUp() override
    {
        foglio.addSheet(QStringLiteral("Stima"));
        foglio.addSheet(QStringLiteral("Dati comparabili"));
        // The numbers are in Italian notation: "20,5" is 20.5 and "1.234,56" is 1234.56. A1 and B1
        // are 10 and 20.5 on sheet 0 but 7 and 3 on sheet 1, so a formula that reads the wrong
        // sheet gives a visibly wrong result.
        const QList<std::tuple<int, const char *, const char *>> celle {{0, "A1", "10"}, {0, "B1", "20,5"},
            {0, "A2", "1.234,56"}, {0, "B2", "testo"}, {1, "A1", "7"}, {1, "B1", "3"}};
        for (const auto &[s, ref, testo] : celle)
            scrivi(s, ref, QString::fromUtf8(testo));
    }
    // Turns an address such as "D5" into the zero-based row 4 and column 3 that setInput takes. A
    // failed ASSERT returns from this helper alone: the test is marked as failed, but its body
    // goes on.
    void scrivi(int sheet, const char *ref, const QString &testo)
    {
        int riga = 0;
        int colonna = 0;
        ASSERT_TRUE(parseCellAddress(QString::fromLatin1(ref), riga, colonna));
        foglio.setInput(sheet, riga, colonna, testo);
    }
    // Reads sheet 0 only. ASSERT macros need a function returning void, so the parser's verdict is
    // not checked here: pass well-formed addresses.
    CellValue valore(const char *ref)
    {
        int riga = 0;
        int colonna = 0;
        parseCellAddress(QString::fromLatin1(ref), riga, colonna);
        return foglio.value(0, riga, colonna);
    }
    Workbook foglio;
};

struct CasoFormula {
    const char *name;
    const char *digitata;
    const char *salvata; // the file's form
    double numero; // what a reader of the value as a number gets
    // Compared exactly; in the rows that expect an error code, numero is 0.
    const char *errore;
};
VALTOR_PRINT_CASE_NAME(CasoFormula)

class FormulaDigitata : public Formule, public ::testing::WithParamInterface<CasoFormula> { };

TEST_P(FormulaDigitata, IsStoredInTheStandardFormAndComputed)
{
    const CasoFormula &c = GetParam();
    // D5 holds none of the fixture's data, and it being the formula's own cell is what makes
    // "=D5+1" circular.
    scrivi(0, "D5", QString::fromUtf8(c.digitata));
    foglio.recalculate();
    const SpreadsheetCell *cella = foglio.findCell(0, 4, 3);
    ASSERT_NE(cella, nullptr);
    EXPECT_EQ(cella->formula, QString::fromUtf8(c.salvata));
    // A cell in error must still read as the number 0 here; the error itself is checked on the
    // next line.
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 4, 3), c.numero);
    EXPECT_EQ(cella->error, QString::fromUtf8(c.errore));
}

// Results follow from the fixture's cells: A2/3 is 1234.56/3 = 411.52; the average, minimum and
// maximum are 15.25+10+20.5 = 45.75; the sum of products is 100+420.25 = 520.25. The double
// nearest to 2.675 lies just below it, yet rounding must give 2.68. The minus sign binds tighter
// than the power, so -2^2 is (-2)^2 = 4. No name generator is passed, so gtest numbers the rows
// and inserting one renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Formule, FormulaDigitata,
    ::testing::Values(CasoFormula {"SommaItaliana", "=SOMMA(A1;B1)", "SUM(A1,B1)", 30.5, ""},
        CasoFormula {"SommaInglese", "=SUM(A1:B1)", "SUM(A1:B1)", 30.5, ""},
        CasoFormula {"Arrotonda", "=ARROTONDA(A2/3;2)", "ROUND(A2/3,2)", 411.52, ""},
        CasoFormula {"ArrotondaMetaInSu", "=ARROTONDA(2,675;2)", "ROUND(2.675,2)", 2.68, ""},
        CasoFormula {"DecimaleSenzaFunzioni", "=A1*1,5", "A1*1.5", 15, ""},
        CasoFormula {"AltroFoglio", "='Dati comparabili'!A1*'Dati comparabili'!B1",
            "'Dati comparabili'!A1*'Dati comparabili'!B1", 21, ""},
        CasoFormula {"DivisionePerZero", "=A1/0", "A1/0", 0, "#DIV/0!"},
        CasoFormula {"TestoNelCalcolo", "=B2*2", "B2*2", 0, "#VALUE!"},
        CasoFormula {"FoglioMancante", "=Manca!A1", "Manca!A1", 0, "#REF!"},
        CasoFormula {"FunzioneIgnota", "=PIPPO(1)", "PIPPO(1)", 0, "#NAME?"},
        CasoFormula {"SeConConfronto", "=SE(A1>5;B1;0)", "IF(A1>5,B1,0)", 20.5, ""},
        CasoFormula {"SeErrore", "=SE.ERRORE(A1/0;-1)", "IFERROR(A1/0,-1)", -1, ""},
        CasoFormula {
            "MediaMinMax", "=MEDIA(A1:B1)+MIN(A1:B1)+MAX(A1;B1)", "AVERAGE(A1:B1)+MIN(A1:B1)+MAX(A1,B1)", 45.75, ""},
        CasoFormula {"Percentuale", "=A1*10%", "A1*10%", 1, ""}, CasoFormula {"Potenza", "=-2^2", "-2^2", 4, ""},
        CasoFormula {"SommaProdotto", "=MATR.SOMMA.PRODOTTO(A1:B1;A1:B1)", "SUMPRODUCT(A1:B1,A1:B1)", 520.25, ""},
        CasoFormula {"SommaSe", "=SOMMA.SE(A1:B1;\">15\")", "SUMIF(A1:B1,\">15\")", 20.5, ""},
        CasoFormula {"RiferimentoCircolare", "=D5+1", "D5+1", 0, "#VALUE!"}));

TEST_F(Formule, AChangedInputReachesEveryDependentFormula)
{
    // A chain of three formulas over two sheets: C1 is 30.5, C3 rounds 61 to 61, and C1 of the
    // second sheet halves it back to 30.5.
    scrivi(0, "C1", QStringLiteral("=A1+B1"));
    scrivi(0, "C3", QStringLiteral("=ARROTONDA(C1*2;0)"));
    scrivi(1, "C1", QStringLiteral("=Stima!C3/2"));
    foglio.recalculate();
    EXPECT_DOUBLE_EQ(foglio.numericValue(1, 0, 2), 30.5);
    // Only the head of the chain is typed again. C1 becomes 120.5, C3 241 and the last cell 241/2
    // = 120.5, so a stale link anywhere would show in the last check.
    scrivi(0, "A1", QStringLiteral("100"));
    foglio.recalculate();
    EXPECT_DOUBLE_EQ(foglio.numericValue(0, 0, 2), 120.5);
    EXPECT_DOUBLE_EQ(foglio.numericValue(1, 0, 2), 120.5);
    // The cell keeps the standard form with ROUND and commas; the text offered for editing must be
    // translated back to what was typed.
    EXPECT_EQ(foglio.inputText(0, 2, 2), QStringLiteral("=ARROTONDA(C1*2;0)"));
}

TEST_F(Formule, ATextAnEmptyCellAndAPositionOutsideReadAsZero)
{
    // Reading a text cell as a number gives 0, while a formula calculating with the same cell
    // gives #VALUE!, as the TestoNelCalcolo row expects.
    EXPECT_EQ(foglio.numericValue(0, 1, 1), 0); // "testo"
    EXPECT_EQ(foglio.numericValue(0, 50, 20), 0);
    // Sheet 7 of a workbook with two: an index out of range is answered with 0 too.
    EXPECT_EQ(foglio.numericValue(7, 0, 0), 0);
    EXPECT_EQ(valore("A2").number, 1234.56);
}

TEST(RiferimentiCondivisi, RelativeReferencesMoveAndAbsoluteOnesStay)
{
    // The shift is 3 rows down and 1 column right. A2:B2 becomes B5:C5 and $C$1 stays; in D$4 only
    // the column is free, so it becomes E$4 and keeps its sheet name.
    EXPECT_EQ(
        shiftFormula(QStringLiteral("SUM(A2:B2)*$C$1+Altro!D$4"), 3, 1), QStringLiteral("SUM(B5:C5)*$C$1+Altro!E$4"));
    // B2 between quotes is a text, not a reference, and must not move.
    EXPECT_EQ(shiftFormula(QStringLiteral("A1&\"B2\""), 1, 0), QStringLiteral("A2&\"B2\""));
    // One row above row 1 there is no cell, so the reference turns into an error instead of
    // wrapping round.
    EXPECT_EQ(shiftFormula(QStringLiteral("A1"), -1, 0), QStringLiteral("#REF!"));
}

struct CasoFormato {
    const char *name;
    double numero;
    const char *codice;
    // Number of a built-in format; the rows that spell a code out pass 0. Number 4 shows thousands
    // and two decimals, number 10 a percentage with two decimals.
    int incorporato;
    const char *testo;
};
VALTOR_PRINT_CASE_NAME(CasoFormato)

class FormatoNumero : public ::testing::TestWithParam<CasoFormato> { };

TEST_P(FormatoNumero, ShowsTheNumberTheItalianWay)
{
    const CasoFormato &c = GetParam();
    EXPECT_EQ(formatNumber(c.numero, QString::fromUtf8(c.codice), c.incorporato), QString::fromUtf8(c.testo));
}

// Dates are day serials: 46387 is 31/12/2026. A second section of the code takes the negative
// numbers and supplies its own signs, so -12.5 shows as (12,50) without a minus. -0.001 rounds to
// zero at two decimals and must lose its minus as well.
INSTANTIATE_TEST_SUITE_P(Formati, FormatoNumero,
    ::testing::Values(CasoFormato {"Generale", 152340.5, "", 0, "152340,5"},
        CasoFormato {"GeneraleIntero", 42, "General", 0, "42"},
        CasoFormato {"DueDecimaliConMigliaia", 152340.5, "#,##0.00", 0, "152.340,50"},
        CasoFormato {"IncorporatoQuattro", 1234567.891, "", 4, "1.234.567,89"},
        CasoFormato {"PercentualeDueDecimali", 0.075, "", 10, "7,50%"},
        CasoFormato {"Euro", 1500, "[$€-410] #,##0.00", 0, "€ 1.500,00"},
        CasoFormato {"NegativoTraParentesi", -12.5, "#,##0.00;(#,##0.00)", 0, "(12,50)"},
        CasoFormato {"NegativoSemplice", -12.5, "#,##0.0", 0, "-12,5"},
        CasoFormato {"TestoTraVirgolette", 85, "0\" m²\"", 0, "85 m²"},
        CasoFormato {"Data", 46387, "dd/mm/yyyy", 0, "31/12/2026"},
        CasoFormato {"Scientifico", 12345, "0.00E+00", 0, "1,23E+04"},
        CasoFormato {"ZeroArrotondatoSenzaMeno", -0.001, "0.00", 0, "0,00"}));

// Number arguments used as positions, counts, years or digits, far beyond any range: the error value the
// common spreadsheet programs give, or the text a count beyond the text gives; never an overflow.
struct CasoArgomento {
    const char *name;
    const char *formula;
    const char *errore; // empty: a text value
    // Rows that expect an error leave it out, as it is read only on the other branch.
    const char *testo = "";
};
VALTOR_PRINT_CASE_NAME(CasoArgomento)

class ArgomentoFuoriMisura : public Formule, public ::testing::WithParamInterface<CasoArgomento> { };

TEST_P(ArgomentoFuoriMisura, GivesAnErrorValueOrTheWholeText)
{
    const CasoArgomento &c = GetParam();
    scrivi(0, "D5", QString::fromUtf8(c.formula));
    foglio.recalculate();
    const CellValue v = foglio.value(0, 4, 3);
    // True when the string has a first character, that is, when the row names an error code.
    if (*c.errore) {
        // For an error value, text holds the code itself, which the next line compares.
        ASSERT_TRUE(v.isError()) << v.text.toStdString();
        EXPECT_EQ(v.text, QString::fromLatin1(c.errore));
    } else {
        EXPECT_FALSE(v.isError()) << v.text.toStdString();
        EXPECT_EQ(v.text, QString::fromUtf8(c.testo));
    }
}

// 1E80 fits no integer type, and converting such a double to one is undefined in C++, so a range
// check has to come before the conversion. The code depends on function and sign: a lookup column
// too large is #REF!, a negative one #VALUE!, while INDICE gives #REF! for both. Text functions
// stop at the end of the text: from position 2 of "abc" a huge count gives "bc". The generator
// turns the names into test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Argomenti, ArgomentoFuoriMisura,
    ::testing::Values(CasoArgomento {"VlookupColumnHuge", "=CERCA.VERT(10;A1:B2;1E80)", "#REF!"},
        CasoArgomento {"VlookupColumnHugeNegative", "=CERCA.VERT(10;A1:B2;-1E80)", "#VALUE!"},
        CasoArgomento {"HlookupRowHuge", "=CERCA.ORIZZ(10;A1:B2;1E80)", "#REF!"},
        CasoArgomento {"IndexRowHuge", "=INDICE(A1:B2;1E80;1)", "#REF!"},
        CasoArgomento {"IndexColumnHugeNegative", "=INDICE(A1:B2;1;-1E80)", "#REF!"},
        CasoArgomento {"ChooseHuge", "=SCEGLI(1E80;1;2)", "#VALUE!"},
        CasoArgomento {"ChooseHugeNegative", "=SCEGLI(-1E80;1;2)", "#VALUE!"},
        CasoArgomento {"DateYearHuge", "=DATA(1E80;1;1)", "#NUM!"},
        CasoArgomento {"DateMonthHuge", "=DATA(2020;1E80;1)", "#NUM!"},
        CasoArgomento {"DateDayHugeNegative", "=DATA(2020;1;-1E80)", "#NUM!"},
        CasoArgomento {"EdateHuge", "=DATA.MESE(1;1E80)", "#NUM!"},
        CasoArgomento {"WeekdayTypeHuge", "=GIORNO.SETTIMANA(1;1E80)", "#NUM!"},
        CasoArgomento {"RoundDigitsHuge", "=ARROTONDA(1;1E80)", "#NUM!"},
        CasoArgomento {"RoundDigitsHugeNegative", "=ARROTONDA(1;-1E80)", "#NUM!"},
        CasoArgomento {"TruncDigitsHuge", "=TRONCA(1;1E80)", "#NUM!"},
        CasoArgomento {"LargeHuge", "=GRANDE(A1:B1;1E80)", "#NUM!"},
        CasoArgomento {"SmallHugeNegative", "=PICCOLO(A1:B1;-1E80)", "#NUM!"},
        CasoArgomento {"ReptHuge", "=RIPETI(\"a\";1E80)", "#VALUE!"},
        CasoArgomento {"MidStartHuge", "=STRINGA.ESTRAI(\"abc\";1E80;1)", "", ""},
        CasoArgomento {"MidCountHuge", "=STRINGA.ESTRAI(\"abc\";2;1E80)", "", "bc"},
        CasoArgomento {"LeftHuge", "=SINISTRA(\"abc\";1E80)", "", "abc"},
        CasoArgomento {"SubstituteInstanceHuge", "=SOSTITUISCI(\"aaa\";\"a\";\"b\";1E80)", "", "aaa"}),
    [](const auto &info) { return std::string(info.param.name); });

// Formulas a received workbook may hold to overflow the evaluator: too long, too deeply nested, too tall.
struct CasoLimite {
    const char *name;
    // A QString, since the long formulas are put together at run time.
    QString formula;
    bool valida;
    // Compared only when valida is true.
    double numero;
};
VALTOR_PRINT_CASE_NAME(CasoLimite)

class LimitiFormula : public Formule, public ::testing::WithParamInterface<CasoLimite> { };

TEST_P(LimitiFormula, AreAnErrorValueNeverACrash)
{
    const CasoLimite &c = GetParam();
    scrivi(0, "C1", c.formula);
    foglio.recalculate();
    const CellValue v = valore("C1");
    EXPECT_EQ(!v.isError(), c.valida);
    if (c.valida) {
        EXPECT_DOUBLE_EQ(v.number, c.numero);
    }
    // Saved and read back as a received workbook is.
    TempFolder cartella;
    const QString file = cartella.filePath(QStringLiteral("limiti.xlsx"));
    foglio.saveXlsx(file);
    Workbook letto = Workbook::loadXlsx(file);
    // Evaluates the formula as read from the file, so the limits must hold on this path as well as
    // for typed input. Only error or no error is compared this time.
    letto.recalculate();
    EXPECT_EQ(!letto.value(0, 0, 2).isError(), c.valida);
}

// ripeti("+1", 3) gives "+1+1+1"; a count of zero or less gives an empty string.
QString ripeti(const QString &parte, int volte)
{
    QString s;
    for (int i = 0; i < volte; ++i)
        s += parte;
    return s;
}

// Nesting is what counts, not length alone: threeThousandSigns and longSum are both 3002
// characters long, yet the first is refused and the second gives 1+1500 = 1501. Forty parentheses
// must still compute, while 500 parentheses or 300 nested functions must not. A change to the
// evaluator's depth limit has to stay between these rows.
INSTANTIATE_TEST_SUITE_P(Limiti, LimitiFormula,
    ::testing::Values(
        CasoLimite {"fiftyThousandSigns", QStringLiteral("=") + ripeti(QStringLiteral("-"), 50000) + u'1', false, 0},
        CasoLimite {"threeThousandSigns", QStringLiteral("=") + ripeti(QStringLiteral("-"), 3000) + u'1', false, 0},
        CasoLimite {"twoSigns", QStringLiteral("=--1"), true, 1},
        CasoLimite {"deepParentheses",
            QStringLiteral("=") + ripeti(QStringLiteral("("), 500) + u'1' + ripeti(QStringLiteral(")"), 500), false, 0},
        CasoLimite {"fortyParentheses",
            QStringLiteral("=") + ripeti(QStringLiteral("("), 40) + u'1' + ripeti(QStringLiteral(")"), 40), true, 1},
        CasoLimite {"deepFunctions",
            QStringLiteral("=") + ripeti(QStringLiteral("SOMMA("), 300) + u'1' + ripeti(QStringLiteral(")"), 300),
            false, 0},
        CasoLimite {"longSum", QStringLiteral("=1") + ripeti(QStringLiteral("+1"), 1500), true, 1501}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
