/*
 * Checks number, wording, version and date functions against tables of inputs and expected
 * results. Each table runs twice, once with comma as decimal separator and dot for thousands, once
 * the other way round. The fixture ConSeparatori installs the pair before the test body, and loc
 * turns texts written in the Italian form into that pair, so a row is written once. VALTOR_TABLE
 * crosses the rows with both pairs. Plain tests have no such fixture and set up the format
 * settings or clock they depend on themselves.
 */
#include "common/numeri_date.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <tuple>

namespace {

// A pair of separators with the name that ends the test's name, as in "grouped_virgola".
struct Separatori {
    const char *name;
    QChar decimale;
    QChar migliaia;
};
VALTOR_PRINT_CASE_NAME(Separatori)

const Separatori kItaliani {"virgola", u',', u'.'};
const Separatori kInglesi {"punto", u'.', u','};

// A text written with the Italian separators, in the separators under test.
QString loc(const QString &italiano, const Separatori &s)
{
    // The rows are already written with these separators, so there is nothing to exchange.
    if (s.decimale == u',')
        return italiano;
    QString risultato = italiano;
    // Both characters are exchanged in one pass: "1.234,56" becomes "1,234.56". Two replacements
    // one after the other would turn the fresh dots back and leave a single kind of separator.
    for (QChar &c : risultato) {
        if (c == u',')
            c = u'.';
        else if (c == u'.')
            c = u',';
    }
    return risultato;
}

// Every table runs once with "," / "." and once with "." / ",".
template <class Case> class ConSeparatori : public ::testing::TestWithParam<std::tuple<Case, Separatori>> {
protected:
    // Runs before each test body, so the functions under test already find the separators of the
    // current parameter.
    void SetUp() override { m_impostazioni = std::make_unique<ScopedFormatSettings>(sep().decimale, sep().migliaia); }
    // The explicit this-> is needed because GetParam comes from a base class that depends on the
    // template parameter.
    const Case &caso() const { return std::get<0>(this->GetParam()); }
    const Separatori &sep() const { return std::get<1>(this->GetParam()); }
    // This member hides the free function of the same name, hence the :: in the call. It spares
    // the tests from passing the separators.
    QString loc(const QString &italiano) const { return ::loc(italiano, sep()); }

private:
    // Held by pointer because the separators are known when SetUp runs; the settings object then
    // lives as long as the fixture, one test.
    std::unique_ptr<ScopedFormatSettings> m_impostazioni;
};

// The second factor of every table: adding a pair here would run all the tables with it too.
const auto kEntrambi = ::testing::Values(kItaliani, kInglesi);

// Joins the two names of a combination. GoogleTest accepts letters, digits and underscores in a
// test name and wants no duplicates, so the row names within a table must differ and contain no
// blanks.
template <class Info> std::string nomeCaso(const Info &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// The suites share the prefix "Table", which works because the suite names differ. The generic
// lambda lets nomeCaso deduce the parameter type, which changes from suite to suite.
#define VALTOR_TABLE(Suite, Cases)                                                                                     \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Table, Suite, ::testing::Combine(Cases, kEntrambi), [](const auto &info) { return nomeCaso(info); })

// Rounding

struct CasoArrotonda {
    const char *name;
    double valore;
    int decimali;
    // Expected from Arrotonda, which rounds the decimal value as written; the next field is for
    // ArrotondaSemplice, which follows the stored binary value. 2.675 is stored slightly below the
    // half, so they give 2.68 and 2.67.
    double arrotonda;
    double semplice;
};
VALTOR_PRINT_CASE_NAME(CasoArrotonda)

class Arrotondamento : public ConSeparatori<CasoArrotonda> { };

TEST_P(Arrotondamento, FixedAndSimpleRounding)
{
    EXPECT_DOUBLE_EQ(Arrotonda(caso().valore, caso().decimali), caso().arrotonda);
    EXPECT_DOUBLE_EQ(ArrotondaSemplice(caso().valore, caso().decimali), caso().semplice);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. A negative number of decimals rounds
// left of the separator, so -2 turns 1250 into 1300 and 1234.5 into 1200. Arrotonda stops at four
// decimals: 0.1234567 with six requested gives 0.1235, where ArrotondaSemplice gives 0.123457.
VALTOR_TABLE(Arrotondamento,
    ::testing::Values(CasoArrotonda {"storedBelowHalf", 2.675, 2, 2.68, 2.67},
        CasoArrotonda {"negativeStoredBelowHalf", -2.675, 2, -2.68, -2.67},
        CasoArrotonda {"negativeHalfAwayFromZero", -2.5, 0, -3, -3},
        CasoArrotonda {"positiveHalfNotToEven", 2.5, 0, 3, 3}, CasoArrotonda {"hundredsDown", 1234.5, -2, 1200, 1200},
        CasoArrotonda {"hundredsHalfUp", 1250, -2, 1300, 1300},
        CasoArrotonda {"moreThanFourDecimalsGivesFour", 0.1234567, 6, 0.1235, 0.123457},
        CasoArrotonda {"oneThousandthFive", 1.005, 2, 1.01, 1.0}, CasoArrotonda {"belowHalfStaysZero", -0.4, 0, 0, 0},
        CasoArrotonda {"thousands", 12345.6789, 3, 12345.679, 12345.679}));

// Reading numbers

struct CasoIsNumero {
    const char *name;
    const char *testo; // with Italian separators
    // Whether thousands separators are dropped before the conversion. Without this, "1.234,56" is
    // rejected.
    bool togliMigliaia;
    bool atteso;
};
VALTOR_PRINT_CASE_NAME(CasoIsNumero)

class NumeroValido : public ConSeparatori<CasoIsNumero> { };

TEST_P(NumeroValido, ConvertsWithTheFormatSettings)
{
    EXPECT_EQ(IsNumero(loc(QString::fromUtf8(caso().testo)), caso().togliMigliaia), caso().atteso);
}

// A leading separator or a complete exponent is accepted (",5", "1,5E3"), as are blanks around the
// number. A lone separator, a repeated decimal separator and an exponent without digits ("1E") are
// not.
VALTOR_TABLE(NumeroValido,
    ::testing::Values(CasoIsNumero {"decimal", "1234,56", false, true},
        CasoIsNumero {"thousandsRejected", "1.234,56", false, false},
        CasoIsNumero {"thousandsDropped", "1.234,56", true, true}, CasoIsNumero {"blanksAround", " 12 ", false, true},
        CasoIsNumero {"signs", "-3,5", false, true}, CasoIsNumero {"plus", "+3", false, true},
        CasoIsNumero {"exponent", "1,5E3", false, true}, CasoIsNumero {"leadingSeparator", ",5", false, true},
        CasoIsNumero {"letters", "12a", false, false}, CasoIsNumero {"empty", "", false, false},
        CasoIsNumero {"separatorAlone", ",", false, false}, CasoIsNumero {"twoSeparators", "1,2,3", false, false},
        CasoIsNumero {"halfExponent", "1E", false, false}));

struct CasoTollerante {
    const char *name;
    const char *testo; // with Italian separators
    double atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTollerante)

class LetturaTollerante : public ConSeparatori<CasoTollerante> { };

TEST_P(LetturaTollerante, ReadsTypedAndStoredTexts)
{
    EXPECT_DOUBLE_EQ(NumeroDaTestoTollerante(loc(QString::fromUtf8(caso().testo))), caso().atteso);
}

// Signs count when they stand before the digits: two cancel out in "--5", while the one in "12-3"
// is skipped and gives 123. A single dot between digits is a thousands separator, so "1.5" reads
// 15, but a leading one is decimal, so ".5" reads 0.5. If the dot follows a comma, as in
// "1,234.56", the roles are swapped; a comma that repeats, as in "1,234,567", marks thousands.
// Letters and currency signs are ignored, and a text without digits gives 0.
VALTOR_TABLE(LetturaTollerante,
    ::testing::Values(CasoTollerante {"grouped", "1.234,56", 1234.56},
        CasoTollerante {"swappedSeparators", "1,234.56", 1234.56}, CasoTollerante {"bracketedNegative", "-(12)", -12},
        CasoTollerante {"twoMinusesCancel", "--5", 5}, CasoTollerante {"blanksBeforeSign", "  - 7", -7},
        CasoTollerante {"empty", "", 0}, CasoTollerante {"onlyLetters", "abc", 0},
        CasoTollerante {"dotReadAsThousands", "1.5", 15}, CasoTollerante {"leadingDecimal", ",5", 0.5},
        CasoTollerante {"trailingDecimal", "5,", 5}, CasoTollerante {"leadingThousandsSwapped", ".5", 0.5},
        CasoTollerante {"repeatedDecimalIsThousands", "1,234,567", 1234567},
        CasoTollerante {"currencySign", "€ 1.234,50", 1234.5}, CasoTollerante {"unitAfter", "12,5 mq", 12.5},
        CasoTollerante {"minusInsideIgnored", "12-3", 123}));

// The parameterised tests are registered as "Table/LetturaTollerante", so a plain test can use the
// same suite name without a clash of fixtures.
TEST(LetturaTollerante, TruncatedFormAndUnreadableText)
{
    ScopedFormatSettings it(u',', u'.');
    EXPECT_EQ(InteroDaTestoTollerante(QStringLiteral("12,7")), 12);
    // The decimals are cut off towards zero: rounding down would give -13.
    EXPECT_EQ(InteroDaTestoTollerante(QStringLiteral("-12,7")), -12);
    // Both separators repeated: no reading is evident, the caller gets a clear error.
    EXPECT_THROW(NumeroDaTestoTollerante(QStringLiteral("1.2.3,4,5")), ValtorError);
}

struct CasoTesto {
    const char *name;
    const char *testo; // with Italian separators
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

class ZeriDecimali : public ConSeparatori<CasoTesto> { };

TEST_P(ZeriDecimali, DropsTrailingZerosOfTheDecimalPart)
{
    // Input and expected text both go through loc, since the function answers in the separators in
    // force.
    EXPECT_EQ(TogliZeriDecimali(loc(QString::fromUtf8(caso().testo))), loc(QString::fromUtf8(caso().atteso)));
}

// Zeros are dropped just after the decimal separator, which goes with them when nothing is left:
// "1.200,0000" gives "1.200". Without a decimal separator the zeros belong to the whole part, so
// "1.200" and "10" stay as they are.
VALTOR_TABLE(ZeriDecimali,
    ::testing::Values(CasoTesto {"wholeThousands", "1.200,0000", "1.200"}, CasoTesto {"someDecimals", "3,1400", "3,14"},
        CasoTesto {"zero", "0,0000", "0"}, CasoTesto {"hundred", "100,00", "100"},
        CasoTesto {"noDecimalSeparator", "1.200", "1.200"}, CasoTesto {"integer", "10", "10"},
        CasoTesto {"nothingToDrop", "2,5", "2,5"}));

// Formatting

struct CasoNumero {
    const char *name;
    double valore;
    const char *atteso; // with Italian separators
};
VALTOR_PRINT_CASE_NAME(CasoNumero)

class Euro : public ConSeparatori<CasoNumero> { };

TEST_P(Euro, AmountWithTwoDecimals)
{
    // True asks for the euro sign, thousands separators and two decimals; the suite NumeroGenerale
    // passes false for the plain number.
    EXPECT_EQ(TestoEuro(caso().valore, true), loc(QString::fromUtf8(caso().atteso)));
}

// An exact zero gives an empty text, but 0.001 is not zero and shows as "€ 0,00". 2.675 gives 2,67
// here, not the 2.68 of Arrotonda. Rounding can add a group: 999.999 becomes "€ 1.000,00". The
// minus sign stands after the euro sign.
VALTOR_TABLE(Euro,
    ::testing::Values(CasoNumero {"zeroIsEmpty", 0, ""}, CasoNumero {"grouped", 1234.5, "€ 1.234,50"},
        CasoNumero {"millions", 1234567.891, "€ 1.234.567,89"}, CasoNumero {"negative", -1234.5, "€ -1.234,50"},
        CasoNumero {"halfCentUp", 0.005, "€ 0,01"}, CasoNumero {"storedBelowHalfCent", 2.675, "€ 2,67"},
        CasoNumero {"carryIntoThousands", 999.999, "€ 1.000,00"}, CasoNumero {"tiny", 0.001, "€ 0,00"}));

class NumeroGenerale : public ConSeparatori<CasoNumero> { };

TEST_P(NumeroGenerale, PlainNumberWithoutEuro)
{
    EXPECT_EQ(TestoEuro(caso().valore, false), loc(QString::fromUtf8(caso().atteso)));
}

VALTOR_TABLE(NumeroGenerale,
    ::testing::Values(CasoNumero {"zeroIsEmpty", 0, ""}, CasoNumero {"noThousands", 1234.5, "1234,5"},
        CasoNumero {"integer", 42, "42"}, CasoNumero {"negative", -0.25, "-0,25"},
        CasoNumero {"fifteenDigits", 1.0 / 3.0, "0,333333333333333"}, CasoNumero {"small", 0.00001, "0,00001"},
        CasoNumero {"verySmall", 0.000001, "1E-6"}, CasoNumero {"huge", 1.5e20, "1,5E20"}));

// Words

struct CasoCentinaia {
    const char *name;
    // 1 to 999 have words; zero, negative numbers and 1000 give an empty text.
    int n;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoCentinaia)

class Centinaia : public ConSeparatori<CasoCentinaia> { };

TEST_P(Centinaia, ItalianWordsOfHundreds)
{
    EXPECT_EQ(CentinaiaInLettere(caso().n), QString::fromUtf8(caso().atteso));
}

// The tens lose their last vowel before "uno" and "otto" (ventuno, ventotto), but "cento" keeps
// its own: 101 is "centouno" and 180 "centoottanta". 33 is written without an accent.
VALTOR_TABLE(Centinaia,
    ::testing::Values(CasoCentinaia {"zero", 0, ""}, CasoCentinaia {"negative", -5, ""},
        CasoCentinaia {"one", 1, "uno"}, CasoCentinaia {"ten", 10, "dieci"}, CasoCentinaia {"eighteen", 18, "diciotto"},
        CasoCentinaia {"twentyOne", 21, "ventuno"}, CasoCentinaia {"twentyEight", 28, "ventotto"},
        CasoCentinaia {"thirtyThree", 33, "trentatre"}, CasoCentinaia {"eightyOne", 81, "ottantuno"},
        CasoCentinaia {"hundred", 100, "cento"}, CasoCentinaia {"hundredOne", 101, "centouno"},
        CasoCentinaia {"hundredEighty", 180, "centoottanta"}, CasoCentinaia {"hundredEleven", 111, "centoundici"},
        CasoCentinaia {"nineNinetyEight", 998, "novecentonovantotto"}, CasoCentinaia {"outOfRange", 1000, ""}));

struct CasoLettere {
    const char *name;
    double importo;
    // Whether "/00" is written when there are no cents. Cents other than zero are written
    // regardless: 12.3 without the flag is still "dodici/30".
    bool zeroCentesimi;
    // Puts blanks between the groups and before the cents, as in "un milione duecentomila /00".
    bool spaziato;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoLettere)

class ImportoInLettere : public ConSeparatori<CasoLettere> { };

TEST_P(ImportoInLettere, ItalianWordsWithCents)
{
    EXPECT_EQ(NumeroInLettere(caso().importo, caso().zeroCentesimi, caso().spaziato), QString::fromUtf8(caso().atteso));
}

// Beside a figure the words always stand: nothing is "zero/00".
TEST(ImportoInLettereAccanto, ZeroIsWrittenAndOtherAmountsAreThoseWithCents)
{
    ScopedFormatSettings formato {u',', u'.'};
    // The leading :: selects the function; the bare name would find the fixture class declared
    // above in this namespace.
    EXPECT_EQ(::ImportoInLettere(0), QStringLiteral("zero/00"));
    EXPECT_EQ(::ImportoInLettere(1250), QStringLiteral("milleduecentocinquanta/00"));
    EXPECT_EQ(::ImportoInLettere(0.5), QStringLiteral("zero/50"));
}

// Zero gives an empty text even with the flag, while 0.5 gives "zero/50". One thousand is "mille"
// and not a count followed by "mila", so 2001000.05 becomes "duemilionimille/05", whereas 21000 is
// "ventunomila/00".
VALTOR_TABLE(ImportoInLettere,
    ::testing::Values(CasoLettere {"thousandTwoHundredFifty", 1250, true, false, "milleduecentocinquanta/00"},
        CasoLettere {"millionsThousandAndCents", 2001000.05, true, false, "duemilionimille/05"},
        CasoLettere {"twentyOneThousand", 21000, true, false, "ventunomila/00"},
        CasoLettere {"zeroIsEmpty", 0, true, false, ""}, CasoLettere {"zeroWithoutFlagIsEmpty", 0, false, false, ""},
        CasoLettere {"oneMillion", 1e6, true, false, "unmilione/00"},
        CasoLettere {"billionAndMillion", 1001000000, true, false, "unmiliardounmilione/00"},
        CasoLettere {"spacedMillion", 1200000, true, true, "un milione duecentomila /00"},
        CasoLettere {"spacedBillions", 2e9, true, true, "due miliardi /00"},
        CasoLettere {"onlyCents", 0.5, true, false, "zero/50"},
        CasoLettere {"countWithoutFlag", 3, false, false, "tre"},
        CasoLettere {"thousandOne", 1001, true, false, "milleuno/00"},
        CasoLettere {"centsWithoutFlag", 12.3, false, false, "dodici/30"}));

// Fractions

struct CasoFrazione {
    const char *name;
    double valore;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoFrazione)

class Frazione : public ConSeparatori<CasoFrazione> { };

TEST_P(Frazione, FractionOfADecimal)
{
    EXPECT_EQ(FrazioneDaDecimale(caso().valore), QString::fromUtf8(caso().atteso));
}

// Rounded decimals lead back to the simple fraction: 0.333333 gives 1/3. Values with a finite
// decimal form come out exact and in lowest terms, as 0.29 gives 29/100 and 0.0005 gives 1/2000. A
// whole number keeps its denominator (1/1); zero and negative values give "0".
VALTOR_TABLE(Frazione,
    ::testing::Values(CasoFrazione {"half", 0.5, "1/2"}, CasoFrazione {"third", 0.333333, "1/3"},
        CasoFrazione {"twoThirds", 0.666667, "2/3"}, CasoFrazione {"nineQuarters", 2.25, "9/4"},
        CasoFrazione {"one", 1, "1/1"}, CasoFrazione {"zero", 0, "0"}, CasoFrazione {"exactEighth", 0.125, "1/8"},
        CasoFrazione {"exactHundredths", 0.29, "29/100"}, CasoFrazione {"exactBelow2000", 0.0005, "1/2000"},
        CasoFrazione {"negativeIsZero", -0.5, "0"}));

TEST(MassimoComuneDivisore, Euclid)
{
    EXPECT_EQ(MassimoComuneDivisore(100000000, 25000000), 25000000);
    // The smaller number may come first. When one of the two is zero the result is the other, as
    // the next two checks show.
    EXPECT_EQ(MassimoComuneDivisore(12, 18), 6);
    EXPECT_EQ(MassimoComuneDivisore(7, 0), 7);
    EXPECT_EQ(MassimoComuneDivisore(0, 9), 9);
    EXPECT_EQ(MassimoComuneDivisore(17, 5), 1);
}

// Binary digits and versions

TEST(BinarioDaIntero, MostSignificantFirstAtMost32)
{
    // The second argument is the number of digits: missing ones are filled with zeros on the left.
    // If there are too few, the highest bits are lost, so 6 (110) in two digits gives "10". A
    // width of 40 is held to 32, and a width of 0 gives an empty text.
    EXPECT_EQ(BinarioDaIntero(5, 5), QStringLiteral("00101"));
    EXPECT_EQ(BinarioDaIntero(0, 3), QStringLiteral("000"));
    EXPECT_EQ(BinarioDaIntero(255, 8), QStringLiteral("11111111"));
    EXPECT_EQ(BinarioDaIntero(6, 2), QStringLiteral("10"));
    EXPECT_EQ(BinarioDaIntero(1, 40), QString(31, u'0') + u'1');
    EXPECT_EQ(BinarioDaIntero(3, 0), QString());
    // Reversed, character i + 1 is bit i: the first tells the direct comparison.
    const QString metodologia = BinarioDaIntero(1, 5);
    EXPECT_EQ(metodologia.back(), u'1');
}

struct CasoVersione {
    const char *name;
    const char *testo;
    qint64 atteso;
};
VALTOR_PRINT_CASE_NAME(CasoVersione)

class Versione : public ConSeparatori<CasoVersione> { };

TEST_P(Versione, ThreePartNumber)
{
    EXPECT_EQ(VersioneNumerica(QString::fromUtf8(caso().testo)), caso().atteso);
}

// The parts are weighted 10000, 100 and 1, so "3.2.1" gives 3 * 10000 + 2 * 100 + 1 = 30201. A
// text without two dots gives 0, hence "3.02" too; empty or non-numeric parts count as zero.
VALTOR_TABLE(Versione,
    ::testing::Values(CasoVersione {"threeParts", "3.2.1", 30201}, CasoVersione {"oneDot", "3.02", 0},
        CasoVersione {"hectaresAresCentiares", "1.23.45", 12345}, CasoVersione {"emptyPartsCountZero", "..5", 5},
        CasoVersione {"letters", "a.b.c", 0}, CasoVersione {"tens", "10.0.0", 100000},
        CasoVersione {"noDots", "302", 0}));

TEST(ConfrontaVersioni, NumberByNumber)
{
    // Compared as text, "10.0" would come before "3.02" because 1 sorts before 3.
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("10.0"), QStringLiteral("3.02")), 1);
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.02"), QStringLiteral("10.0")), -1);
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.02"), QStringLiteral("3.02")), 0);
    // Leading zeros don't matter, and a missing part counts as zero: "3.02.0" equals "3.02", but
    // "3.02.1" is greater.
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.2"), QStringLiteral("3.02")), 0);
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.03"), QStringLiteral("3.02")), 1);
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.02.1"), QStringLiteral("3.02")), 1);
    EXPECT_EQ(ConfrontaVersioni(QStringLiteral("3.02.0"), QStringLiteral("3.02")), 0);
}

// Dates

struct CasoIsData {
    const char *name;
    const char *testo;
    bool atteso;
};
VALTOR_PRINT_CASE_NAME(CasoIsData)

class DataValida : public ConSeparatori<CasoIsData> { };

TEST_P(DataValida, ConvertsWithTheShortDateFormat)
{
    EXPECT_EQ(IsData(QString::fromUtf8(caso().testo)), caso().atteso);
}

// These rows rest on a day/month/year short format with slashes, which the fixture does not set
// itself. The year may be short or absent, but the day must exist in its month.
VALTOR_TABLE(DataValida,
    ::testing::Values(CasoIsData {"full", "05/03/2015", true}, CasoIsData {"shortParts", "5/3/15", true},
        CasoIsData {"noYear", "05/03", true}, CasoIsData {"blanksAround", " 05/03/2015 ", true},
        CasoIsData {"noSuchDay", "31/02/2015", false}, CasoIsData {"noSuchMonth", "01/13/2015", false},
        CasoIsData {"otherSeparator", "05-03-2015", false}, CasoIsData {"letters", "5 marzo 2015", false},
        CasoIsData {"empty", "", false}));

TEST(IsData, FollowsTheShortDateFormat)
{
    FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    Clock::setCurrent(&clock);
    // The format's order and separator rule the reading.
    FormatSettings::current().shortDateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_TRUE(IsData(QStringLiteral("2015-03-05")));
    EXPECT_FALSE(IsData(QStringLiteral("05/03/2015")));
    // The format is shared by the whole program, so it is put back for the tests that run later.
    // The checks above are EXPECTs, which don't leave the function on a failure, so this point is
    // reached either way.
    FormatSettings::current().shortDateFormat = QStringLiteral("dd/MM/yyyy");
    // The clock is a local object: it must be taken out before it goes out of scope.
    Clock::setCurrent(nullptr);
}

struct CasoData {
    const char *name;
    QDate data;
    const char *estesa;
    const char *ordinabile;
};
VALTOR_PRINT_CASE_NAME(CasoData)

class DataInTesto : public ConSeparatori<CasoData> { };

TEST_P(DataInTesto, LongAndSortableTexts)
{
    EXPECT_EQ(DataEstesa(caso().data), QString::fromUtf8(caso().estesa));
    EXPECT_EQ(DataOrdinabile(caso().data), QString::fromUtf8(caso().ordinabile));
}

// The first of the month is written "1°", other days without a leading zero, while the sortable
// form pads day and month to two digits. 30 December 1899 counts as no date and gives two empty
// texts like a null one. The day before it still has a long text but no sortable one.
VALTOR_TABLE(DataInTesto,
    ::testing::Values(CasoData {"firstOfMonth", QDate(2015, 3, 1), "1° marzo 2015", "2015.03.01"},
        CasoData {"ordinaryDay", QDate(2015, 3, 12), "12 marzo 2015", "2015.03.12"},
        CasoData {"padded", QDate(2015, 3, 5), "5 marzo 2015", "2015.03.05"},
        CasoData {"december", QDate(2021, 12, 31), "31 dicembre 2021", "2021.12.31"},
        CasoData {"zeroDate", QDate(1899, 12, 30), "", ""}, CasoData {"nullDate", QDate(), "", ""},
        CasoData {"beforeZeroDate", QDate(1899, 12, 29), "29 dicembre 1899", ""}));

TEST(NomeMese, TwelveNamesAndNothingElse)
{
    EXPECT_EQ(NomeMese(1), QStringLiteral("gennaio"));
    EXPECT_EQ(NomeMese(8), QStringLiteral("agosto"));
    EXPECT_EQ(NomeMese(12), QStringLiteral("dicembre"));
    EXPECT_EQ(NomeMese(0), QString());
    EXPECT_EQ(NomeMese(13), QString());
}

struct CasoMesi {
    const char *name;
    QDate da;
    QDate a;
    int atteso;
};
VALTOR_PRINT_CASE_NAME(CasoMesi)

class Mesi : public ConSeparatori<CasoMesi> { };

TEST_P(Mesi, WholeMonthsBetweenDates)
{
    EXPECT_EQ(MesiTraDate(caso().da, caso().a), caso().atteso);
    // The result does not depend on which date comes first.
    EXPECT_EQ(MesiTraDate(caso().a, caso().da), caso().atteso);
}

// A remainder of days either counts as a month or is dropped: 1 to 16 January gives 1, 1 to 15
// January gives 0. 1 January to 15 February gives 2, and stopping at 5 February gives 1.
VALTOR_TABLE(Mesi,
    ::testing::Values(CasoMesi {"sameDay", QDate(2015, 1, 1), QDate(2015, 1, 1), 0},
        CasoMesi {"sixteenDays", QDate(2015, 1, 1), QDate(2015, 1, 16), 1},
        CasoMesi {"fifteenDays", QDate(2015, 1, 1), QDate(2015, 1, 15), 0},
        CasoMesi {"wholeYear", QDate(2015, 1, 1), QDate(2015, 12, 31), 12},
        CasoMesi {"monthAndHalf", QDate(2015, 1, 1), QDate(2015, 2, 15), 2},
        CasoMesi {"monthAndFewDays", QDate(2015, 1, 1), QDate(2015, 2, 5), 1}));

} // namespace
