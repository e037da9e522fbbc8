/*
 * Checks CalcolaEspressione, which evaluates a formula typed as text, against two tables of cases:
 * operators, numbers and limits in one, functions in the other. Cases are built by vale or errore
 * and run by a single parameterised test, which picks its checks by whether a message is expected.
 * Error positions count characters from 1, and an error noticed at the end of the text lies one
 * past its last character. The decimal separator is set for each case, because it decides how a
 * number is read.
 */
#include "common/formule.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Its 37 digits are accepted; one digit more, or a 2 in front instead of the 1, gives Overflow in
// the cases below. Results may go beyond it: 6 times this number is still a valid term in
// additionOverflow.
const QString e36 = QStringLiteral("1") + QString(36, u'0'); // 10^36, the largest number that may be typed

// 1 + 1 + ... with a stray ")" at position 283, then more terms up to 300 characters.
QString lungaConErrore()
{
    QString s = QStringLiteral("1");
    // The 1 and seventy terms of four characters make 281 characters, so the bracket, after one
    // more blank, is character 283.
    for (int i = 0; i < 70; ++i)
        s += QStringLiteral(" + 1");
    s += QStringLiteral(" )");
    // Adds four characters a step, from 283 to 303, so the text goes on after the error and the
    // reported position cannot be mistaken for its end.
    while (s.size() < 300)
        s += QStringLiteral(" + 1");
    return s;
}

// Wraps a 1 in the given number of brackets: annidata(2) is ((1)). With 2000 levels the error
// comes at position 1001, while the opening brackets are still being read.
QString annidata(int livelli)
{
    return QString(livelli, u'(') + u'1' + QString(livelli, u')');
}

// One formula with its expected outcome. An empty messaggio makes the test compare valore;
// otherwise it compares messaggio and posizione and ignores valore.
struct FormulaCase {
    // Becomes part of the test's name, so it must be unique within its table and consist of
    // letters, digits and underscores.
    const char *name;
    QString formula;
    double valore = 0;
    QString messaggio; // without "Errore: "; empty when the formula is valid
    // Used only together with a message, since a valid formula must report 0.
    int posizione = 0;
    // The test derives the thousands separator from it: a point when this is the comma, otherwise
    // a comma.
    QChar decimale = u',';
};
VALTOR_PRINT_CASE_NAME(FormulaCase)

class Formula : public ::testing::TestWithParam<FormulaCase> { };

TEST_P(Formula, GivesItsValueOrItsErrorAndPosition)
{
    const FormulaCase &c = GetParam();
    // Must be set before the evaluation and stay alive through it. With the point as decimal
    // separator 2.5 * 2 gives 5, while 2,5 fails at its comma, position 2.
    ScopedFormatSettings formato(c.decimale, c.decimale == u',' ? u'.' : u',');
    const RisultatoFormula r = CalcolaEspressione(c.formula);
    if (c.messaggio.isEmpty()) {
        EXPECT_FALSE(r.lErrore) << r.cMessaggio.toStdString();
        EXPECT_TRUE(r.cMessaggio.isEmpty());
        // Positions start at 1, so 0 can only mean that there is no error.
        EXPECT_EQ(r.nPosizioneErrore, 0);
        // The tolerance is relative above 1 and absolute below: 28 may be off by 2.8e-11, an
        // expected 0 by 1e-12. Roots and fractional powers such as elev(8;1/3) need not come out
        // exact in binary.
        EXPECT_NEAR(r.nValore, c.valore, 1e-12 * std::max(1.0, std::abs(c.valore)));
    } else {
        EXPECT_TRUE(r.lErrore);
        // The result carries the prefix, which the tables leave out. The comparison is exact,
        // accents and spelling included, so rewording a message in the evaluator means changing it
        // here too.
        EXPECT_EQ(r.cMessaggio, QStringLiteral("Errore: ") + c.messaggio);
        EXPECT_EQ(r.nPosizioneErrore, c.posizione);
        // An error leaves no partial result: (1 / 0) + 2 gives 0, not 2.
        EXPECT_EQ(r.nValore, 0);
    }
}

// Leaves messaggio empty, which is what marks the case as valid.
FormulaCase vale(const char *name, const QString &formula, double valore, QChar decimale = u',')
{
    return FormulaCase {name, formula, valore, QString(), 0, decimale};
}
// messaggio must not be empty, or the test would take the formula for a valid one worth 0.
FormulaCase errore(
    const char *name, const QString &formula, const QString &messaggio, int posizione, QChar decimale = u',')
{
    return FormulaCase {name, formula, 0, messaggio, posizione, decimale};
}
// Decodes as UTF-8 because the expected messages contain accented letters, as in "più".
QString S(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Powers run from left to right, so 2 ^ 3 ^ 2 is 8 ^ 2 = 64. A leading sign covers the first term
// only: -(2 ^ 2) + 10 = 6. The base keeps its sign, so (-2) ^ 2 is -4. A separator may open the
// text, but not after a blank. Division by zero is reported just after the divisor, at position 6
// for 1 / 0. In additionOverflow both terms fit but their sum, 1.1e37, does not; the text has 37 +
// 7 + 37 + 4 = 85 characters, hence position 86.
INSTANTIATE_TEST_SUITE_P(Operations, Formula,
    ::testing::Values(vale("precedenceOfProduct", S("2 + 3 * 4"), 14), vale("parentheses", S("(2 + 3) * 4"), 20),
        vale("quotient", S("10 / 4"), 2.5), vale("negatedParentheses", S("7 - (-1)"), 8),
        vale("leadingPlus", S("+5"), 5), vale("blanksAround", S("  2 + 2  "), 4),
        vale("signAppliesToFirstTermOnly", S("- 2 ^ 2 + 10"), 6), vale("signOfBaseSurvives", S("(-2) ^ 2"), -4),
        vale("powerAsProduct", S("2 * 3 ^ 2"), 36), vale("powerLeftToRight", S("2 ^ 3 ^ 2"), 64),
        vale("powerFraction", S("4 ^ 0,5"), 2), vale("powerOfZero", S("0 ^ 2"), 0),
        vale("startsWithSeparator", S(",5 * 2"), 1), vale("decimals", S("1,25 + 0,75"), 2),
        vale("pointSeparator", S("2.5 * 2"), 5, u'.'), vale("pointSeparatorAtStart", S(".5 * 2"), 1, u'.'),
        vale("largestNumber", e36 + S(" / ") + e36, 1),
        vale("leadingZerosDoNotCount", S("000") + e36 + S(" / ") + e36, 1),
        vale("tinyProductIsZero", S("0,000000000000000000001 * 0,00000000000000000001"), 0),
        vale("tinyQuotientIsZero", S("0,0000000000000000000001 / ") + e36, 0),
        errore("empty", QString(), S("Non è presente nessuna espressione"), 1),
        errore("onlyBlanks", S("   "), S("Non è presente nessuna espressione"), 4),
        errore("emptyParentheses", S("("), S("Non è presente nessuna espressione"), 2),
        errore("missingTerm", S("2 +"), S("Manca un termine nell'espressione"), 4),
        errore("onlySign", S("-"), S("Manca un termine nell'espressione"), 2),
        errore("missingFactor", S("2 *"), S("Fattore mancante nell'espressione"), 4),
        errore("signAfterOperator", S("7 - -1"), S("Funzione, numero, o \"(\" mancante"), 5),
        errore("separatorAfterBlank", S(" ,5 * 2"), S("Funzione, numero, o \"(\" mancante"), 2),
        errore("closingFirst", S(")"), S("Funzione, numero, o \"(\" mancante"), 1),
        errore("unclosedParenthesis", S("(2 + 3"), S("\")\" mancante nell'espressione"), 7),
        errore("parenthesisNotClosed", S("(2 3)"), S("Espressione non seguita da \")\""), 4),
        errore("separatorAtEnd", S("2,"), S("Raggiunta la fine dell'espressione dove dovevano esserci i decimali"), 3),
        errore("separatorWithoutDigit", S("2,a"), S("Decimali mancanti nell'espressione"), 3),
        errore("separatorThenBlank", S("2, 5"), S("Decimali mancanti nell'espressione"), 3),
        errore("numberOfDigitsOverflow", e36 + u'0', S("Overflow"), 38),
        errore("numberAboveLimit", S("2") + QString(36, u'0'), S("Overflow"), 37),
        errore("twoNumbers", S("2 3"), S("Carattere \"3\" non previsto alla posizione 3"), 3),
        errore("exponentNotation", S("1e5"), S("Carattere \"e\" non previsto alla posizione 2"), 2),
        errore("otherSeparator", S("2,5"), S("Carattere \",\" non previsto alla posizione 2"), 2, u'.'),
        errore("errorPast255", lungaConErrore(), S("Carattere \")\" non previsto alla posizione 283"), 283),
        errore("divisionByZero", S("1 / 0"), S("Di divisione per zero"), 6),
        errore("divisionByZeroInside", S("(1 / 0) + 2"), S("Di divisione per zero"), 7),
        errore("additionOverflow", e36 + S(" * 6 + ") + e36 + S(" * 5"), S("Overflow nel calcolare l'addizione"), 86),
        errore("subtractionOverflow", S("-") + e36 + S(" * 6 - ") + e36 + S(" * 5"),
            S("Overflow nel calcolare la sottrazione"), 87),
        errore("productOverflow", e36 + S(" * ") + e36, S("Overflow nel calcolare la moltiplicazione"), 78),
        errore("quotientOverflow", e36 + S(" / 0,0000001"), S("Overflow nel calcolare la divisione"), 50),
        errore("powerOverflow", S("10 ^ 400"), S("Overflow nel calcolare l'elevamento a potenza"), 9),
        errore("deepNesting", annidata(2000), S("Troppe parentesi annidate nell'espressione"), 1001)),
    [](const auto &info) { return std::string(info.param.name); });

// Semicolons separate arguments, as the comma may be the decimal separator. trapl takes base,
// side, base, side: for 10;5;4;5 the height is sqrt(25 - 9) = 4 and the area 7 * 4 = 28.
// intp(13;10;20;100;105) cuts 101.5 to 101, where intperc keeps it. A zero base decides first, so
// elev(0;0) is 0. ammfr divides by the product of its last two arguments, 6 for 2;3, and without
// arguments it reports a wrong parameter, not missing ones. A missing side of & counts as zero and
// fails the check for positive sides.
INSTANTIATE_TEST_SUITE_P(Functions, Formula,
    ::testing::Values(vale("sqrt", S("sqrt(16)"), 4), vale("abs", S("abs(-3)"), 3),
        vale("arctan", S("arctan(1)"), std::numbers::pi / 4), vale("cos", S("cos(0)"), 1), vale("sin", S("SIN(0)"), 0),
        vale("exp", S("exp(1)"), std::numbers::e), vale("expUnderflow", S("exp(-100)"), 0), vale("ln", S("ln(1)"), 0),
        vale("sqr", S("sqr(-3)"), 9), vale("sqrUnderflow", S("sqr(0,0000000000000000000001)"), 0),
        vale("int", S("int(-2,7)"), -2), vale("pi", S("pi"), 3.141592653589793),
        vale("piTimesTwo", S("Pi * 2"), 2 * std::numbers::pi), vale("blankBeforeParenthesis", S("sqrt (16)"), 4),
        vale("argumentsAreExpressions", S("sqrt(4 * (2 + 2))"), 4), vale("heron", S("&(3;4;5)"), 6),
        vale("heronDegenerate", S("&(1;1;2)"), 0), vale("trapezoidFromSides", S("trapl(10;5;4;5)"), 28),
        vale("trapezoidFromHeight", S("traph(10;4;4)"), 28), vale("interpolation", S("intp(15;10;20;100;200)"), 150),
        vale("interpolationTruncates", S("intp(13;10;20;100;105)"), 101),
        vale("percentInterpolation", S("intperc(13;10;20;100;105)"), 101.5), vale("elevKeepsSign", S("elev(-2;2)"), -4),
        vale("elevZeroBase", S("elev(0;5)"), 0), vale("elevZeroExponent", S("elev(5;0)"), 1),
        vale("elevZeroBaseFirst", S("elev(0;0)"), 0), vale("elevFraction", S("elev(8;1/3)"), 2),
        vale("frenchAmortisation", S("ammfr(1000;10;2;1;1)"), 1000 * 0.1 * 1.21 / 0.21),
        vale("frenchAmortisationDivided", S("ammfr(1200;10;2;2;3)"), 1200 * 0.1 * 1.21 / 0.21 / 6),
        errore("sqrtNegative", S("SQRT(-4)"), S("Il parametro della funzione \"SQRT\" deve essere positivo"), 9),
        errore("lnZero", S("ln(0)"), S("Il parametro della funzione \"LN\" deve essere positivo"), 6),
        errore("expOverflow", S("exp(100)"), S("Overflow nel calcolare la funzione \"EXP\""), 9),
        errore("sqrOverflow", S("sqr(10000000000000000000)"), S("Overflow nel calcolare la funzione \"SQR\""), 26),
        errore("oneArgumentMissing", S("sqrt"), S("Manca il parametro della funzione \"SQRT\""), 5),
        errore("oneArgumentTooMany", S("abs(1;2)"), S("Argomento estraneo alla funzione \"ABS\""), 9),
        errore("intNamesItselfInLowerCase", S("INT"), S("Manca il parametro della funzione \"int\""), 4),
        errore("intTooMany", S("int(1;2)"), S("Argomento estraneo alla funzione \"int\""), 9),
        errore("piEmptyParentheses", S("pi()"), S("Funzione, numero, o \"(\" mancante"), 4),
        errore("piWithArgument", S("pi(1)"), S("Argomento estraneo alla funzione \"PI\""), 6),
        errore("unknownFunction", S("foo(1)"), S("La funzione \"FOO\" è sconosciuta"), 7),
        errore("unknownWithoutArguments", S("2 * area"), S("La funzione \"AREA\" è sconosciuta"), 9),
        errore("missingSemicolon", S("elev(2 3)"), S("Manca il punto e virgola tra i parametri"), 8),
        errore("unclosedArguments", S("sqrt(16"), S("Manca la \")\" per terminare la funzione"), 8),
        errore("emptyArgument", S("sqrt("), S("Non è presente nessuna espressione"), 6),
        errore("heronWrongSides", S("&(1;1;3)"), S("I parametri della funzione \"&& (erone)\" sono errati"), 9),
        errore("heronNotPositive", S("&(0;4;5)"),
            S("I parametri della funzione \"&& (erone)\" devono essere maggiori di zero"), 9),
        errore("heronMissingSideCountsAsZero", S("&(4;5)"),
            S("I parametri della funzione \"&& (erone)\" devono essere maggiori di zero"), 7),
        errore("heronWithoutArguments", S("&"),
            S("I parametri della funzione \"&& (erone)\" devono essere maggiori di zero"), 2),
        errore("heronTooManyUsesTheLastThree", S("&(1;3;4;5)"),
            S("La funzione \"&& (erone)\" contiene più parametri di quelli necessari"), 11),
        errore("trapezoidEqualBases", S("trapl(10;5;10;5)"),
            S("I parametri della funzione \"TrapL (area trapezio)\" sono errati"), 17),
        errore("trapezoidNoHeight", S("trapl(10;1;4;1)"),
            S("I parametri della funzione \"TrapL (area trapezio)\" sono errati"), 16),
        errore("trapezoidNegativeSide", S("trapl(10;-5;4;5)"),
            S("I parametri della funzione \"TrapL (area trapezio)\" devono essere maggiori di zero"), 17),
        errore("trapezoidMissingBase", S("trapl(5;4;5)"),
            S("I parametri della funzione \"TrapL (area trapezio)\" devono essere maggiori di zero"), 13),
        errore("trapezoidTooMany", S("trapl(1;10;5;4;5)"),
            S("La funzione \"TrapL (Area Trapezio)\" contiente più parametri di quelli necessari"), 18),
        errore("trapezoidHeightZero", S("traph(10;4;0)"),
            S("I parametri della funzione \"TrapH (Area Trapezio)\" devono essere maggiori di zero"), 14),
        errore("trapezoidHeightMissingBase", S("traph(10;4)"),
            S("I parametri della funzione \"TrapH (Area Trapezio)\" devono essere maggiori di zero"), 12),
        errore("interpolationEqualX", S("intp(15;10;10;100;200)"),
            S("La funzione \"intp (interpolazione)\" contiente dei parametri non validi"), 23),
        errore("interpolationEqualY", S("intp(15;10;20;100;100)"),
            S("La funzione \"intp (interpolazione)\" contiente dei parametri non validi"), 23),
        errore("interpolationCountBeforeValues", S("intp(10;10;100;200)"),
            S("La funzione \"intp (interpolazione)\" contiente meno parametri di quelli necessari"), 20),
        errore("percentInterpolationWithoutArguments", S("intperc"),
            S("Mancano i parametri per la funzione \"intperc (interpolazione percentuale)\""), 8),
        errore("percentInterpolationEqualX", S("intperc(15;10;10;100;200)"),
            S("La funzione \"intperc (interpolazione percentuale)\" contiente dei parametri non validi"), 26),
        errore(
            "elevTooMany", S("elev(2;3;4)"), S("La funzione \"elev\" contiente più parametri di quelli necessari"), 12),
        errore("elevTooFew", S("elev(2)"), S("La funzione \"elev\" contiente meno parametri di quelli necessari"), 8),
        errore("elevWithoutArguments", S("elev"), S("Mancano i parametri per la funzione \"elev\""), 5),
        errore("elevOverflow", S("elev(10;400)"), S("Overflow nel calcolare la funzione \"elev\""), 13),
        errore("amortisationZeroRate", S("ammfr(1000;0;2;1;1)"),
            S("la funzione \"ammfr (ammortamento francese)\" contiente un parametro errato"), 20),
        errore("amortisationZeroDivisor", S("ammfr(1000;10;2;0;1)"),
            S("la funzione \"ammfr (ammortamento francese)\" contiente un parametro errato"), 21),
        errore("amortisationTooFew", S("ammfr(10;2;1;1)"),
            S("La funzione \"ammfr (ammortamento francese)\" contiente meno parametri di quelli necessari"), 16),
        errore("amortisationWithoutArgumentsChecksRate", S("ammfr"),
            S("la funzione \"ammfr (ammortamento francese)\" contiente un parametro errato"), 6)),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
