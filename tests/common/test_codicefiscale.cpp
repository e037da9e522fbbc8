#include "common/codicefiscale.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {
const QString kMaschile = QStringLiteral("MASCHILE");
const QString kFemminile = QStringLiteral("FEMMINILE");
} // namespace

TEST(CodiceFiscaleProprieta, DefaultsAfterCreate)
{
    QObject owner;
    auto *cf = new TCodiceFiscale(&owner);
    EXPECT_EQ(cf->parent(), &owner);
    EXPECT_EQ(cf->Versione(), QStringLiteral("1.08a"));
    EXPECT_EQ(cf->Sesso(), QStringLiteral("Femminile"));
    EXPECT_TRUE(cf->DatadiNascita().isEmpty());
    EXPECT_TRUE(cf->CodiceFiscale().isEmpty());
    EXPECT_TRUE(cf->Valido());
    EXPECT_EQ(cf->DataSetCOMUNI(), nullptr);
}

TEST(CodiceFiscaleProprieta, VersioneIgnoresWrites)
{
    TCodiceFiscale cf;
    cf.SetVersione(QStringLiteral("2.0"));
    EXPECT_EQ(cf.Versione(), QStringLiteral("1.08a"));
}

TEST(CodiceFiscaleProprieta, CalcolaStoresNamesInCapitalsWithoutLeadingBlanks)
{
    ScriptedPrompter prompter;
    TCodiceFiscale cf;
    cf.SetCognome(QStringLiteral("  de rossi"));
    cf.SetNome(QStringLiteral("\tmario "));
    cf.SetLuogodiNascita(QStringLiteral("   roma"));
    cf.Calcola();
    EXPECT_EQ(cf.Cognome(), QStringLiteral("DE ROSSI"));
    EXPECT_EQ(cf.Nome(), QStringLiteral("MARIO "));
    EXPECT_EQ(cf.LuogodiNascita(), QStringLiteral("roma"));
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// Dates are read in the locale's short form.
struct DataCase {
    const char *name;
    QString format;
    QString typed;
    QString stored; // empty: "Data non valida"
};
VALTOR_PRINT_CASE_NAME(DataCase)

class CodiceFiscaleData : public ::testing::TestWithParam<DataCase> { };

TEST_P(CodiceFiscaleData, IsWrittenBackInTheShortFormOrRefused)
{
    const DataCase &c = GetParam();
    ScopedFormatSettings format(u',', u'.');
    FormatSettings::current().shortDateFormat = c.format;
    FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
    Clock::setCurrent(&clock);
    ScriptedPrompter prompter;

    TCodiceFiscale cf;
    cf.SetDatadiNascita(c.typed);
    Clock::setCurrent(nullptr);

    EXPECT_EQ(cf.DatadiNascita(), c.stored);
    if (c.stored.isEmpty()) {
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
        EXPECT_EQ(prompter.messageTexts().first(), QStringLiteral("Data non valida."));
        EXPECT_EQ(prompter.messages().first().buttons, QList<MessageButton> {MessageButton::Ok});
    } else {
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Testi, CodiceFiscaleData,
    ::testing::Values(
        DataCase {"full", QStringLiteral("dd/MM/yyyy"), QStringLiteral("05/03/1980"), QStringLiteral("05/03/1980")},
        DataCase {
            "singleDigits", QStringLiteral("dd/MM/yyyy"), QStringLiteral("5/3/1980"), QStringLiteral("05/03/1980")},
        DataCase {
            "twoDigitYearPast", QStringLiteral("dd/MM/yyyy"), QStringLiteral("5/3/80"), QStringLiteral("05/03/1980")},
        DataCase {
            "twoDigitYearRecent", QStringLiteral("dd/MM/yyyy"), QStringLiteral("5/3/24"), QStringLiteral("05/03/2024")},
        DataCase {"leapDay", QStringLiteral("dd/MM/yyyy"), QStringLiteral("29/02/2000"), QStringLiteral("29/02/2000")},
        DataCase {"otherSeparatorAndOrder", QStringLiteral("yyyy-MM-dd"), QStringLiteral("1980-3-5"),
            QStringLiteral("1980-03-05")},
        DataCase {"noLeapDay", QStringLiteral("dd/MM/yyyy"), QStringLiteral("29/02/1999"), QString()},
        DataCase {"month13", QStringLiteral("dd/MM/yyyy"), QStringLiteral("01/13/1980"), QString()},
        DataCase {"dayZero", QStringLiteral("dd/MM/yyyy"), QStringLiteral("00/01/1980"), QString()},
        DataCase {"letters", QStringLiteral("dd/MM/yyyy"), QStringLiteral("cinque marzo"), QString()},
        DataCase {"noYear", QStringLiteral("dd/MM/yyyy"), QStringLiteral("05/03"), QString()},
        DataCase {"wrongSeparator", QStringLiteral("dd/MM/yyyy"), QStringLiteral("05.03.1980"), QString()},
        DataCase {"sign", QStringLiteral("dd/MM/yyyy"), QStringLiteral("05/-3/1980"), QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodiceFiscaleData, EmptyTextEmptiesWithoutMessage)
{
    ScriptedPrompter prompter;
    TCodiceFiscale cf;
    cf.SetDatadiNascita(QStringLiteral("05/03/1980"));
    cf.SetDatadiNascita(QString());
    EXPECT_TRUE(cf.DatadiNascita().isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST(CodiceFiscaleData, RefusedTextEmptiesAPreviousDate)
{
    ScriptedPrompter prompter;
    TCodiceFiscale cf;
    cf.SetDatadiNascita(QStringLiteral("05/03/1980"));
    cf.SetDatadiNascita(QStringLiteral("32/03/1980"));
    EXPECT_TRUE(cf.DatadiNascita().isEmpty());
    // The same wrong text again differs from the emptied value, so it is refused again.
    cf.SetDatadiNascita(QStringLiteral("32/03/1980"));
    EXPECT_EQ(prompter.messages().size(), 2);
    EXPECT_EQ(prompter.beeps(), 2);
}

// Codes whose control character is checked.
struct VerificaCase {
    const char *name;
    QString codice;
    bool valido;
};
VALTOR_PRINT_CASE_NAME(VerificaCase)

class CodiceFiscaleVerifica : public ::testing::TestWithParam<VerificaCase> { };

TEST_P(CodiceFiscaleVerifica, SetsValido)
{
    const VerificaCase &c = GetParam();
    TCodiceFiscale cf;
    cf.SetCodiceFiscale(c.codice);
    cf.Verifica();
    EXPECT_EQ(cf.Valido(), c.valido);
    // A second check of another code changes the result.
    cf.SetCodiceFiscale(c.valido ? QStringLiteral("RSSMRA80A01H501A") : QStringLiteral("RSSMRA80A01H501U"));
    cf.Verifica();
    EXPECT_EQ(cf.Valido(), !c.valido);
}

INSTANTIATE_TEST_SUITE_P(Codici, CodiceFiscaleVerifica,
    ::testing::Values(VerificaCase {"valid", QStringLiteral("RSSMRA80A01H501U"), true},
        VerificaCase {"validWoman", QStringLiteral("VRDNNA48L55Z110D"), true},
        VerificaCase {"validPublishedExample", QStringLiteral("RSSMRA85T10A562S"), true},
        VerificaCase {"validOmocodia", QStringLiteral("RSSMRA85T10A56NH"), true},
        VerificaCase {"lastAltered", QStringLiteral("RSSMRA80A01H501V"), false},
        VerificaCase {"bodyAltered", QStringLiteral("RSSMRA80A02H501U"), false},
        VerificaCase {"swappedCharacters", QStringLiteral("RSSMRA80A01H510U"), false},
        VerificaCase {"smallLetters", QStringLiteral("rssmra80a01h501u"), true},
        VerificaCase {"longerChecksSixteen", QStringLiteral("RSSMRA80A01H501U99"), true},
        VerificaCase {"empty", QString(), false}, VerificaCase {"fifteen", QStringLiteral("RSSMRA80A01H501"), false},
        VerificaCase {"incomplete", QStringLiteral("RSSMRA80A01     "), false},
        VerificaCase {"blankInside", QStringLiteral("RSS RA80A01H501U"), false},
        VerificaCase {"punctuation", QStringLiteral("RSSMRA80A01H50-U"), false}),
    [](const auto &info) { return std::string(info.param.name); });
