/*
 * Checks TCodiceFiscale from the outside: tests set surname, name, place, date and sex, run
 * Calcola, and compare the sixteen-character code it returns and stores, while Verifica is also
 * fed ready-made codes. Places are looked up in an in-memory table handed over as a bare pointer,
 * so the table is declared before the object that uses it and outlives it. Parameterised cases
 * carry input and expected text, with blanks standing for parts that cannot be computed. Where
 * messages matter, a ScriptedPrompter records them, so a test can tell a refusal from silent
 * acceptance.
 */
#include "common/codicefiscale.h"
#include "platform/core/clock.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

const QString kMaschile = QStringLiteral("MASCHILE");

// Installs a clock for its lifetime.
class ScopedClock {
public:
    explicit ScopedClock(const QDate &today)
        : m_clock(QDateTime(today, QTime(12, 0)))
    {
        // The address of a member is handed out, so the clock stays valid only while this object
        // lives.
        Clock::setCurrent(&m_clock);
    }
    // The destructor body runs before m_clock is destroyed, so the current clock is withdrawn
    // while its target still exists. It is set to null and not to an earlier clock, so these
    // scopes must not be nested.
    ~ScopedClock() { Clock::setCurrent(nullptr); }

private:
    FixedClock m_clock;
};

// Valido starts out true although there is no code yet, whereas Verifica on an empty code gives
// false, so the flag tells something only after a check. The object is freed through its QObject
// parent when owner goes out of scope.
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

// The setter takes a value and drops it, so the built-in version text stays.
TEST(CodiceFiscaleProprieta, VersioneIgnoresWrites)
{
    TCodiceFiscale cf;
    cf.SetVersione(QStringLiteral("2.0"));
    EXPECT_EQ(cf.Versione(), QStringLiteral("1.08a"));
}

// Blanks and tabs go from the front only: "\tmario " keeps its trailing blank. Surname and name
// become capitals but the place keeps its case, so the table lookup has to ignore case by itself.
// With no table, date or sex set, Calcola still finishes without a message.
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
    // Must be in place before SetDatadiNascita, because the order of day, month and year, the
    // accepted separator and the zero padding of the result all follow this format.
    FormatSettings::current().shortDateFormat = c.format;
    // A two-digit year needs a century. The fixed day keeps the expected answers stable whenever
    // the test runs: 80 becomes 1980 and 24 becomes 2024.
    ScopedClock clock(QDate(2025, 6, 1));
    ScriptedPrompter prompter;

    TCodiceFiscale cf;
    cf.SetDatadiNascita(c.typed);

    EXPECT_EQ(cf.DatadiNascita(), c.stored);
    if (c.stored.isEmpty()) {
        // Asserted and not just expected, since first() must not be called on an empty list.
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages().first().kind, MessageKind::Error);
        EXPECT_EQ(prompter.messageTexts().first(), QStringLiteral("Data non valida."));
        EXPECT_EQ(prompter.messages().first().buttons, QList<MessageButton> {MessageButton::Ok});
    } else {
        EXPECT_TRUE(prompter.messages().isEmpty());
    }
}

// Accepted texts come back padded, so 5/3/1980 is stored as 05/03/1980. Refusal covers both wrong
// shape and impossible dates: 29/02 exists in 2000, which is divisible by 400, but not in 1999.
// The separator must be the one in the format, hence 05.03.1980 fails under dd/MM/yyyy.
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

// An empty text is a legal way to clear the date, unlike an unreadable one. The first date must be
// accepted under the settings in force, or its refusal would already leave a message.
TEST(CodiceFiscaleData, EmptyTextEmptiesWithoutMessage)
{
    ScriptedPrompter prompter;
    TCodiceFiscale cf;
    cf.SetDatadiNascita(QStringLiteral("05/03/1980"));
    cf.SetDatadiNascita(QString());
    EXPECT_TRUE(cf.DatadiNascita().isEmpty());
    EXPECT_TRUE(prompter.messages().isEmpty());
}

// A refusal does not keep the old value: day 32 wipes 05/03/1980. Each refusal brings one message
// and one beep, so two attempts give two of both.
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

// Each case checks two codes on the same object, the second chosen to give the opposite result.
// This shows that Verifica overwrites Valido in both directions and that no earlier result sticks.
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

// Case is ignored and characters after the sixteenth are not looked at, while a shorter code or
// one with a blank or a hyphen inside is invalid. In validOmocodia the letter N replaces the digit
// 2 of A562, and the control letter changes from S to H with it. Swapping 01 to 10 is noticed
// because the standard scheme weighs odd and even positions differently.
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

// A small municipalities table with the shipped layout; the cursor is left on the last row.
class ComuniDiProva {
public:
    ComuniDiProva()
    {
        // Fields have to be declared before createDataSet builds the table. AUTOINC and CAP are
        // part of the layout but aggiungi does not fill them.
        comuni.addField(QStringLiteral("AUTOINC"), ftAutoInc);
        comuni.addField(QStringLiteral("CODICE"), ftString, 4);
        comuni.addField(QStringLiteral("COMUNE"), ftString, 60);
        comuni.addField(QStringLiteral("PROVINCIA"), ftString, 2);
        comuni.addField(QStringLiteral("CAP"), ftString, 5);
        comuni.addField(QStringLiteral("SOPPRESSO"), ftBoolean);
        comuni.createDataSet();
        // ROMA must stay the first row: a later test adds a second ROMA and expects record number
        // 1 to win.
        aggiungi(QStringLiteral("H501"), QStringLiteral("ROMA"), QStringLiteral("RM"));
        aggiungi(QStringLiteral("F205"), QStringLiteral("MILANO"), QStringLiteral("MI"));
        aggiungi(QStringLiteral("H863"), QStringLiteral("SANGIANO"), QStringLiteral("VA"));
        aggiungi(QStringLiteral("L219"), QStringLiteral("TORINO"), QStringLiteral("TO"));
        aggiungi(QStringLiteral("F839"), QStringLiteral("NAPOLI"), QStringLiteral("NA"));
        aggiungi(QStringLiteral("D704"), QStringLiteral("FORLÌ"), QStringLiteral("FC"));
        aggiungi(QStringLiteral("Z110"), QStringLiteral("FRANCIA"), QStringLiteral("EE"));
        // ROMANO begins with ROMA, so it would show up a lookup that accepts partial names. It is
        // also the one row marked as SOPPRESSO.
        aggiungi(QStringLiteral("C999"), QStringLiteral("ROMANO"), QStringLiteral("XX"), true);
    }

    void aggiungi(
        const QString &codice, const QString &comune, const QString &provincia = QString(), bool soppresso = false)
    {
        comuni.append();
        // A null string leaves CODICE unset, which gives a row that has a name but no code.
        if (!codice.isNull())
            comuni.fieldByName(QStringLiteral("CODICE")).setAsString(codice);
        comuni.fieldByName(QStringLiteral("COMUNE")).setAsString(comune);
        comuni.fieldByName(QStringLiteral("PROVINCIA")).setAsString(provincia);
        comuni.fieldByName(QStringLiteral("SOPPRESSO")).setAsBoolean(soppresso);
        comuni.post();
    }

    ClientDataSet comuni;
};

// Persons and the codes the decree gives them.
struct PersonaCase {
    const char *name;
    QString cognome;
    QString nome;
    QString luogo;
    QString data;
    QString sesso;
    QString codice;
};
VALTOR_PRINT_CASE_NAME(PersonaCase)

class CodiceFiscalePersona : public ::testing::TestWithParam<PersonaCase> { };

// One run checks the returned text, the output argument and the stored property against the same
// expected code. Every expected code is sixteen characters wide, because missing parts are filled
// with blanks and the later parts keep their positions.
TEST_P(CodiceFiscalePersona, GetsTheDecreeCode)
{
    const PersonaCase &c = GetParam();
    ScopedFormatSettings format(u',', u'.');
    ScriptedPrompter prompter;
    ComuniDiProva tabella;

    TCodiceFiscale cf;
    // The lookup takes place in Calcola, so the table has to be attached before that call.
    cf.SetDataSetCOMUNI(&tabella.comuni);
    cf.SetCognome(c.cognome);
    cf.SetNome(c.nome);
    cf.SetLuogodiNascita(c.luogo);
    cf.SetDatadiNascita(c.data);
    cf.SetSesso(c.sesso);
    QString risultato;
    EXPECT_EQ(cf.Calcola(risultato), c.codice);
    EXPECT_EQ(risultato, c.codice);
    EXPECT_EQ(cf.CodiceFiscale(), c.codice);
    // Counting from zero, positions 11 to 14 hold the place: H501 in RSSMRA80A01H501U, or four
    // blanks when the place is not found.
    EXPECT_EQ(cf.CodiceComune(), c.codice.mid(11, 4));
    EXPECT_TRUE(prompter.messages().isEmpty());

    // Only a complete code is 16 characters once trimmed, and only it passes the check.
    const bool completo = c.codice.trimmed().size() == 16;
    cf.Verifica();
    EXPECT_EQ(cf.Valido(), completo);
    // The control character is left blank as soon as any other part is missing, even if the gap
    // lies at the front, as with an empty surname.
    EXPECT_EQ(c.codice.at(15) == u' ', !completo);
}

// Takes plain literals to keep the table of cases readable and decodes them as UTF-8, which the
// accented names need. The arguments follow the member order of PersonaCase, since the braces fill
// it by position.
PersonaCase persona(const char *name, const char *cognome, const char *nome, const char *luogo, const char *data,
    const char *sesso, const char *codice)
{
    return PersonaCase {name, QString::fromUtf8(cognome), QString::fromUtf8(nome), QString::fromUtf8(luogo),
        QString::fromUtf8(data), QString::fromUtf8(sesso), QString::fromUtf8(codice)};
}

// A name with four or more consonants uses the first, third and fourth: Gianfranco has G, N, F, R
// and gives GFR. With fewer, vowels follow and then X: Fo gives FOX. Women have 40 added to the
// day, so 15 July becomes L55. Without a recognised sex the day is therefore blank while year and
// month remain, as in 80A. The sex must be the whole word, in any case; M alone is not enough.
INSTANTIATE_TEST_SUITE_P(Persone, CodiceFiscalePersona,
    ::testing::Values(persona("threeConsonantsTwoConsonantName", "Rossi", "Mario", "Roma", "01/01/1980", "MASCHILE",
                          "RSSMRA80A01H501U"),
        persona("twoConsonantsFourConsonantName", "Neri", "Gianfranco", "Milano", "05/02/1975", "Maschile",
            "NREGFR75B05F205K"),
        persona("oneConsonantOneVowel", "Fo", "Dario", "SANGIANO", "24/03/1926", "maschile", "FOXDRA26C24H863Z"),
        persona("vowelsOnlyWoman", "Iaia", "Aia", "Torino", "05/04/1990", "FEMMINILE", "IAIAIA90D45L219K"),
        persona("twoVowelsName", "Aiello", "Io", "Napoli", "12/05/2001", "Femminile", "LLAIOX01E52F839X"),
        persona("threeConsonantsName", "Bianchi", "Carlo", "Roma", "30/06/1962", "MASCHILE", "BNCCRL62H30H501T"),
        persona("foreignState", "Verdi", "Anna", "Francia", "15/07/1948", "FEMMINILE", "VRDNNA48L55Z110D"),
        persona("oneLetterSurname", "O", "Lee", "Roma", "03/08/1985", "FEMMINILE", "OXXLEE85M43H501A"),
        persona("accentedLetters", "Dè", "Noè", "Milano", "09/09/1999", "MASCHILE", "DEXNOE99P09F205L"),
        persona("accentedCapitals", "NICOLÒ", "ÈLIA", "FORLÌ", "28/10/2010", "FEMMINILE", "NCLLEI10R68D704M"),
        persona("oneLetterNameNoVowels", "Ng", "J", "Roma", "01/11/1970", "MASCHILE", "NGXJXX70S01H501B"),
        persona(
            "apostropheAndBlanks", "D'Amico", "Maria Grazia", "roma", "31/12/1955", "FEMMINILE", "DMCMGR55T71H501X"),
        persona("fourConsonantsName", "Esposito", "Roberto", "  Napoli", "07/01/1977", "MASCHILE", "SPSRRT77A07F839R"),
        persona("unknownPlace", "Rossi", "Mario", "Atlantide", "01/01/1980", "MASCHILE", "RSSMRA80A01     "),
        persona("noPlace", "Rossi", "Mario", "", "01/01/1980", "MASCHILE", "RSSMRA80A01     "),
        persona("noDate", "Rossi", "Mario", "Roma", "", "MASCHILE", "RSSMRA     H501 "),
        persona("noSex", "Rossi", "Mario", "Roma", "01/01/1980", "", "RSSMRA80A  H501 "),
        persona("otherSex", "Rossi", "Mario", "Roma", "01/01/1980", "M", "RSSMRA80A  H501 "),
        persona("nameWithoutLetters", "Rossi", "123", "Roma", "01/01/1980", "MASCHILE", "RSS   80A01H501 "),
        persona("noSurname", "", "Mario", "Roma", "01/01/1980", "MASCHILE", "   MRA80A01H501 ")),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodiceFiscaleComuni, PlaceMissingAfterwardsLeavesFourBlanks)
{
    ScopedFormatSettings format(u',', u'.');
    ComuniDiProva tabella;
    TCodiceFiscale cf;
    cf.SetDataSetCOMUNI(&tabella.comuni);
    cf.SetCognome(QStringLiteral("Rossi"));
    cf.SetNome(QStringLiteral("Mario"));
    cf.SetLuogodiNascita(QStringLiteral("Roma"));
    cf.SetDatadiNascita(QStringLiteral("01/01/1980"));
    cf.SetSesso(kMaschile);
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01H501U"));
    EXPECT_EQ(cf.CodiceComune(), QStringLiteral("H501"));

    // Not the code of the previous computation.
    cf.SetLuogodiNascita(QStringLiteral("Atlantide"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01     "));
    EXPECT_EQ(cf.CodiceComune(), QStringLiteral("    "));

    // With no table attached, a place that was found before counts as unknown and no error is
    // raised.
    cf.SetDataSetCOMUNI(nullptr);
    cf.SetLuogodiNascita(QStringLiteral("Roma"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01     "));
}

// Both rows are found by name, so the gap comes from the code itself. A missing code gives four
// blanks; H5 is padded to four characters and still counts as incomplete, which leaves three
// blanks at the end.
TEST(CodiceFiscaleComuni, RowWithoutCodeGivesNoControlCharacter)
{
    ScopedFormatSettings format(u',', u'.');
    ComuniDiProva tabella;
    tabella.aggiungi(QString(), QStringLiteral("SENZA CODICE"));
    tabella.aggiungi(QStringLiteral("H5"), QStringLiteral("CODICE CORTO"));
    TCodiceFiscale cf;
    cf.SetDataSetCOMUNI(&tabella.comuni);
    cf.SetCognome(QStringLiteral("Rossi"));
    cf.SetNome(QStringLiteral("Mario"));
    cf.SetDatadiNascita(QStringLiteral("01/01/1980"));
    cf.SetSesso(kMaschile);
    cf.SetLuogodiNascita(QStringLiteral("Senza codice"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01     "));
    EXPECT_EQ(cf.CodiceComune(), QStringLiteral("    "));
    cf.SetLuogodiNascita(QStringLiteral("Codice corto"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01H5   "));
}

TEST(CodiceFiscaleComuni, FirstWholeNameFromTheFirstRowWhereverTheCursorIs)
{
    ScopedFormatSettings format(u',', u'.');
    ComuniDiProva tabella;
    tabella.aggiungi(QStringLiteral("Z999"), QStringLiteral("ROMA"));
    // Puts the cursor on the second ROMA, so a search that began at the cursor would return Z999.
    tabella.comuni.last();
    TCodiceFiscale cf;
    cf.SetDataSetCOMUNI(&tabella.comuni);
    cf.SetCognome(QStringLiteral("Rossi"));
    cf.SetNome(QStringLiteral("Mario"));
    cf.SetDatadiNascita(QStringLiteral("01/01/1980"));
    cf.SetSesso(kMaschile);

    cf.SetLuogodiNascita(QStringLiteral("rOmA"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01H501U"));
    // The lookup moves the cursor of the caller's table and leaves it on the row it found.
    EXPECT_EQ(tabella.comuni.recNo(), 1);

    // A beginning of a name is no name.
    cf.SetLuogodiNascita(QStringLiteral("Rom"));
    // The setter alone does not touch the place code; H501 stays until the next Calcola.
    EXPECT_EQ(cf.CodiceComune(), QStringLiteral("H501"));
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01     "));
}

// A closed table is treated like an unknown place: the other parts are still computed and only the
// place and the control character stay blank.
TEST(CodiceFiscaleComuni, ClosedTableFindsNothing)
{
    ScopedFormatSettings format(u',', u'.');
    ComuniDiProva tabella;
    tabella.comuni.close();
    TCodiceFiscale cf;
    cf.SetDataSetCOMUNI(&tabella.comuni);
    cf.SetCognome(QStringLiteral("Rossi"));
    cf.SetNome(QStringLiteral("Mario"));
    cf.SetLuogodiNascita(QStringLiteral("Roma"));
    cf.SetDatadiNascita(QStringLiteral("01/01/1980"));
    cf.SetSesso(kMaschile);
    EXPECT_EQ(cf.Calcola(), QStringLiteral("RSSMRA80A01     "));
}

} // namespace
