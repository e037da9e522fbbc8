/*
 * Checks the plain text helpers, which take strings and return a new string or a yes or no.
 * Functions from text to text share one table of inputs and expected outputs, run by a single
 * parameterised test. The template check and the placeholder substitution take other arguments or
 * return another type, so they have tests of their own.
 */
#include "common/testi.h"
#include "testsupport.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Holds the function to call beside its input and expected output, so one table can mix several
// functions.
struct CasoTesto {
    const char *name;
    std::function<QString(const QString &)> routine;
    const char *testo;
    const char *atteso;
};
VALTOR_PRINT_CASE_NAME(CasoTesto)

class Testi : public ::testing::TestWithParam<CasoTesto> { };

TEST_P(Testi, Transform)
{
    // The literals contain accented letters, so both sides are decoded explicitly as UTF-8.
    EXPECT_EQ(GetParam().routine(QString::fromUtf8(GetParam().testo)), QString::fromUtf8(GetParam().atteso));
}

// Wrappers that give the functions the one signature the table stores.
const auto luogo = [](const QString &t) { return MaiuscoleIniziali(t); };
const auto nome = [](const QString &t) { return MaiuscoleInizialiNome(t); };
const auto accentato = [](const QString &t) { return MaiuscoloAccentato(t); };
const auto titolo = [](const QString &t) { return PulisciTitolo(t); };
const auto acapo = [](const QString &t) { return TogliACapoFinali(t); };
const auto graffate = [](const QString &t) { return TestoParticelleGraffate(t); };

// Place names keep "-lodigiano" small after a hyphen while personal names capitalise there; the
// place version lowers a final À but leaves É. Titles are cut at the first bracket. Only CR LF
// pairs are trimmed from the end. Parcel rows hold sheet, parcel and sub separated by tabs: "12",
// "345", "6" gives "foglio 12/345 sub. 6", and rows without values are skipped.
INSTANTIATE_TEST_SUITE_P(Table, Testi,
    ::testing::Values(CasoTesto {"placeWithAccentedCapital", luogo, "CITTÀ DI CASTELLO", "Città Di Castello"},
        CasoTesto {"placeWithApostrophe", luogo, "L'AQUILA", "L'Aquila"},
        CasoTesto {"placeHyphenIsNoBreak", luogo, "SANT'ANGELO-LODIGIANO", "Sant'Angelo-lodigiano"},
        CasoTesto {"placeOtherAccentedCapitalStays", luogo, "PERCHÉ NO", "PerchÉ No"},
        CasoTesto {"placeDoubleBlank", luogo, "REGGIO  EMILIA", "Reggio  Emilia"},
        CasoTesto {"personWithHyphen", nome, "ROSSI-BIANCHI MARIO", "Rossi-Bianchi Mario"},
        CasoTesto {"personWithApostrophe", nome, "D'ANGELO GIUSEPPE", "D'Angelo Giuseppe"},
        CasoTesto {"personKeepsAccentedCapital", nome, "NICCOLÒ", "NiccolÒ"},
        CasoTesto {"addressLowerCase", nome, "via dei mille", "Via Dei Mille"},
        CasoTesto {"accentedUpperCase", accentato, "perché così", "PERCHÉ COSÌ"},
        CasoTesto {"everyAccent", accentato, "àèéìòù", "ÀÈÉÌÒÙ"},
        CasoTesto {"titleWithProvince", titolo, "Roma (RM).", "Roma"},
        CasoTesto {"titleFinalDot", titolo, "Relazione di stima.", "Relazione di stima"},
        CasoTesto {"titleFirstBracket", titolo, " Bolzano (Bozen) (BZ)", "Bolzano"},
        CasoTesto {"titlePlain", titolo, "Milano", "Milano"},
        CasoTesto {"trailingLineBreaks", acapo, "riga\r\n\r\n", "riga"},
        CasoTesto {"lineBreakInsideStays", acapo, "uno\r\ndue", "uno\r\ndue"},
        CasoTesto {"loneLineFeedStays", acapo, "riga\n", "riga\n"},
        CasoTesto {"twoParcels", graffate, "12\t345\t6\r\n12\t346\t",
            "graffata alle particelle foglio 12/345 sub. 6 e foglio 12/346"},
        CasoTesto {"threeParcels", graffate, "1\t10\t\r\n1\t11\t\r\n2\t12\t3",
            "graffata alle particelle foglio 1/10, foglio 1/11 e foglio 2/12 sub. 3"},
        CasoTesto {"onlyAParcel", graffate, "\t345\t", "graffata alla particella 345"},
        CasoTesto {"parcelAndSubWithoutSheet", graffate, "\t345\t2", "graffata alla particella 345 sub. 2"},
        CasoTesto {"sheetAndSubWithoutParcel", graffate, "12\t\t4", "graffata alla particella foglio 12 sub. 4"},
        CasoTesto {"emptyRowsSkipped", graffate, "\r\n\t\t\r\n\r\n12\t5\t", "graffata alla particella foglio 12/5"},
        CasoTesto {"nothing", graffate, "\t\t", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The mark is "01 - " with its blanks, and it counts in the middle of a name too. "01- " without
// the first blank does not match.
TEST(ModelloPeriziaProtetto, BuiltInTemplates)
{
    EXPECT_TRUE(ModelloPeriziaProtetto(QStringLiteral("01 - Esecuzione immobiliare")));
    EXPECT_TRUE(ModelloPeriziaProtetto(QStringLiteral("Modello 01 - base")));
    EXPECT_FALSE(ModelloPeriziaProtetto(QStringLiteral("02 - Personale")));
    EXPECT_FALSE(ModelloPeriziaProtetto(QStringLiteral("01- senza spazio")));
}

// Replaces both exact matches, putting the prefix before the value, and leaves the lower-case tag
// alone. With no value the tag stays and no prefix is written.
TEST(SostituisciSeValorizzato, OnlyWithAValue)
{
    const QString testo = QStringLiteral("Immobile in [INDIRIZZO], [INDIRIZZO]; [indirizzo]");
    EXPECT_EQ(SostituisciSeValorizzato(
                  testo, QStringLiteral("[INDIRIZZO]"), QStringLiteral("via Roma 1"), QStringLiteral("n. ")),
        QStringLiteral("Immobile in n. via Roma 1, n. via Roma 1; [indirizzo]"));
    EXPECT_EQ(SostituisciSeValorizzato(testo, QStringLiteral("[INDIRIZZO]"), QString(), QStringLiteral("n. ")), testo);
    // An empty tag must return the text unchanged, since an empty search string would otherwise
    // match between characters.
    EXPECT_EQ(SostituisciSeValorizzato(testo, QString(), QStringLiteral("x"), QString()), testo);
}

} // namespace
