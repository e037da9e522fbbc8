/*
 * Feeds hand-built survey lines to LeggiRigheVisura and compares the property rows, owners and
 * tick marks it writes. Each line is a positioned piece of text, and its horizontal position
 * decides which column the text belongs to, so the helpers compose headers and items as lists
 * joined in reading order. A table has to be created before the read that fills it, and a context
 * supplies the province and section lookups plus the import options. The parameterised cases cover
 * buildings and land; the separate tests cover ticking, number formats, line normalisation, owners
 * and damaged input, where ValtorError is the one exception accepted.
 */
#include "imports/lettori/righevisura.h"
#include "imports/lettori/tabellevisura.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"
#include "righevisuratest.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using visuratest::controllaRiga;
using visuratest::pezzo;
using visuratest::Valori;

namespace {

// A null QVariant stands for a field left unset, which the cases keep apart from an empty string:
// a merged row without an address expects UBICAZIONE "", while a row without a category expects
// nullo.
const QVariant nullo;
const QString cGraffato = QStringLiteral("Graffato al precedente progressivo");

// Header of a buildings survey per subject in ROMA.
QStringList testataFabbricati(const QString &cComune = QStringLiteral("Immobili siti nel Comune di ROMA (Codice H501)"))
{
    // The second line gives the municipality and the third the kind of cadastre for the rows that
    // follow. A later header in the same list replaces both, which the ticking tests rely on.
    return {pezzo(30, QStringLiteral("Visura per soggetto")), pezzo(50, cComune),
        pezzo(50, QStringLiteral("Catasto Fabbricati"))};
}

QStringList testataTerreni(const QString &cComune = QStringLiteral("Immobili siti nel Comune di TIVOLI (Codice L182)"))
{
    // The title is again the per-subject one, so land pieces are looked for at the per-subject
    // columns and not at those of a survey per property.
    return {pezzo(30, QStringLiteral("Visura per soggetto")), pezzo(50, cComune),
        pezzo(50, QStringLiteral("Catasto Terreni"))};
}

// One survey and what must come out of it; the name labels the case and righe goes to the reader
// as it stands.
struct CasoRighe {
    const char *name;
    QStringList righe;
    // Compared twice, with the count the reader returns and with the records in the table, so a
    // disagreement between the two shows up.
    int nRighe;
    // Pairs of a row number, counted from 1, and field values. A case lists just the rows and
    // fields that matter to it: the one with a second plain parcel expects 2 rows but checks row 2
    // alone.
    std::vector<std::pair<int, Valori>> attese;
    // Optional change to the base context; the empty default lets a case leave it out.
    std::function<void(ContestoRigheVisura &)> contesto = {};
};
VALTOR_PRINT_CASE_NAME(CasoRighe)

class RigheVisura : public testing::TestWithParam<CasoRighe> { };

// Small fixed lookups keep the results independent of real municipality archives. The context is
// returned by value, so a test can change its copy without touching the others.
ContestoRigheVisura contestoBase()
{
    ContestoRigheVisura ctx;
    // The match is exact and case-sensitive, and another name gives an empty province. That is why
    // SANT'ANGELO expects PROVINCIA "" although its heading prints (RM).
    ctx.provincia = [](const QString &c) {
        return c == QLatin1String("ROMA") || c == QLatin1String("TIVOLI") ? QStringLiteral("RM") : QString();
    };
    // The key is municipality and section joined by a space: "Comune di TIVOLI Sezione di VILLA
    // ADRIANA" is looked up as "TIVOLI VILLA ADRIANA" and gives SEZIONE "B".
    ctx.siglaSezione
        = [](const QString &n) { return n == QLatin1String("TIVOLI VILLA ADRIANA") ? QStringLiteral("B") : QString(); };
    return ctx;
}

// Runs once for each case of the two suites below, with a fresh context and a fresh table, so the
// order of the cases has no influence.
TEST_P(RigheVisura, ReadsTheRowsOfTheSurvey)
{
    const CasoRighe &caso = GetParam();
    ContestoRigheVisura ctx = contestoBase();
    // Calling an empty std::function throws std::bad_function_call, so cases without a change have
    // to be skipped here.
    if (caso.contesto)
        caso.contesto(ctx);
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    // The null last argument means that no owners table is passed; this test looks at the property
    // rows alone.
    const EsitoRigheVisura esito = LeggiRigheVisura(caso.righe, ctx, tab, nullptr);
    EXPECT_EQ(esito.nRighe, caso.nRighe);
    // An ASSERT, because the checks below address rows by number and would make no sense with a
    // wrong count.
    ASSERT_EQ(tab.recordCount(), caso.nRighe);
    for (const auto &[n, valori] : caso.attese)
        controllaRiga(tab, n, valori);
}

// A buildings item: progressive number, sheet, parcel, sub-unit, zone, category, class, size, income, address.
QStringList voceFabbricato(const QString &cFoglio, const QStringList &dettaglio)
{
    // The progressive number is "1" for each item, so two items in one list repeat it and still
    // give two rows. Without the piece at 36 the sheet would open a row merged with the previous
    // one.
    return QStringList {pezzo(36, QStringLiteral("1")), pezzo(116, cFoglio)} + dettaglio;
}

// The two pieces at 562 form one address, joined by a space and without their final semicolons:
// "VIA APPIA NUOVA n. 12 piano: 2". "Euro 1.234,56" has to become the number 1234.56.
const QStringList dettaglioCompleto = {pezzo(165, QStringLiteral("345")), pezzo(205, QStringLiteral("3")),
    pezzo(236, QStringLiteral("1")), pezzo(306, QStringLiteral("A/2")), pezzo(350, QStringLiteral("2")),
    pezzo(380, QStringLiteral("5,5 vani")), pezzo(505, QStringLiteral("Euro 1.234,56")),
    pezzo(562, QStringLiteral("VIA APPIA NUOVA n. 12;")), pezzo(562, QStringLiteral("piano: 2;"))};

// Order inside an item matters. After sub-unit 3 and an address, sub-unit 4 opens row 2, which
// keeps sheet 12 and parcel 345, is marked GRAFFATO and starts with an empty address.
// "12.345/6789" has 11 characters, over the limit of 8, so MAPPALE stays null while sub-unit 3 is
// still read. Among the municipalities, the backquote in SANT`ANGELO becomes an apostrophe, a line
// with PROVENIENTE changes nothing, and one without parentheses leaves COMUNE empty.
INSTANTIATE_TEST_SUITE_P(Fabbricati, RigheVisura,
    testing::Values(
        CasoRighe {"EveryColumnOfABuildingsItem", testataFabbricati() + voceFabbricato("12", dettaglioCompleto), 1,
            {{1,
                {{"CATASTO", "CF"}, {"COMUNE", "ROMA"}, {"PROVINCIA", "RM"}, {"FOGLIO", "12"}, {"MAPPALE", "345"},
                    {"SUB", "3"}, {"ZONA", "1"}, {"CATEGORIA", "A/2"}, {"CLASSE", "2"}, {"CONSISTENZA", "5,5 vani"},
                    {"RENDITA", 1234.56}, {"UBICAZIONE", "VIA APPIA NUOVA n. 12 piano: 2"}, {"GRAFFATO", 0},
                    {"DIVENDO", 1}, {"DIVORE", 1}, {"QUOTA", "1/1"}, {"DIRITTO", "PIENA PROPRIETA'"}, {"IMPORT", nullo},
                    {"OSSERVAZIONI", nullo}}}}},
        CasoRighe {"ASecondSubUnitStartsAMergedRow",
            testataFabbricati()
                + voceFabbricato("12",
                    {pezzo(165, "345"), pezzo(205, "3"), pezzo(562, "VIA APPIA NUOVA n. 12;"), pezzo(205, "4"),
                        pezzo(306, "C/6")}),
            2,
            {{1, {{"SUB", "3"}, {"UBICAZIONE", "VIA APPIA NUOVA n. 12"}, {"GRAFFATO", 0}, {"CATEGORIA", nullo}}},
                {2,
                    {{"FOGLIO", "12"}, {"MAPPALE", "345"}, {"SUB", "4"}, {"GRAFFATO", 1}, {"OSSERVAZIONI", cGraffato},
                        {"CATEGORIA", "C/6"}, {"UBICAZIONE", ""}}}}},
        CasoRighe {"ASecondPlainParcelStartsAMergedRowOfTheSameSheet",
            testataFabbricati() + voceFabbricato("12", {pezzo(165, "345"), pezzo(205, "3"), pezzo(166, "346")}), 2,
            {{2, {{"FOGLIO", "12"}, {"MAPPALE", "346"}, {"SUB", nullo}, {"GRAFFATO", 1}}}}},
        CasoRighe {"AParcelWithASlashIsTakenFirstButStartsNoMergedRow",
            testataFabbricati() + voceFabbricato("12", {pezzo(165, "123/4"), pezzo(166, "567/8")}), 1,
            {{1, {{"MAPPALE", "123/4"}}}}},
        CasoRighe {"AParcelOfMoreThanEightCharactersIsRejected",
            testataFabbricati() + voceFabbricato("12", {pezzo(165, "12.345/6789"), pezzo(205, "3")}), 1,
            {{1, {{"MAPPALE", nullo}, {"SUB", "3"}}}}},
        CasoRighe {"AParcelLineOfTheIncludedUnitsIsIgnored",
            testataFabbricati() + voceFabbricato("12", {pezzo(165, "COMPRENDE 99"), pezzo(166, "345")}), 1,
            {{1, {{"MAPPALE", "345"}}}}},
        CasoRighe {"AnItemWithoutProgressiveNumberIsMergedWithThePreviousOne",
            testataFabbricati() + voceFabbricato("12", {pezzo(165, "345")})
                + QStringList {pezzo(200, "x"), pezzo(10, "y"), pezzo(116, "12"), pezzo(165, "350")},
            2,
            {{1, {{"GRAFFATO", 0}, {"OSSERVAZIONI", nullo}}},
                {2, {{"MAPPALE", "350"}, {"GRAFFATO", 1}, {"OSSERVAZIONI", cGraffato}}}}},
        CasoRighe {"PositionsAreReadOnTheirPrefix",
            // 30.00 never passes a 6-character test, 122.99 fails [114, 122] on 6 characters
            testataFabbricati()
                + QStringList {pezzo(30, "7"), pezzo(122.99, "8"), pezzo(36, "1"), pezzo(114, "9"), pezzo(172.5, "10"),
                    pezzo(211.9, "2")},
            1, {{1, {{"FOGLIO", "9"}, {"MAPPALE", "10"}, {"SUB", "2"}}}}},
        CasoRighe {"SectionFromTheColumnBeforeTheSheet",
            testataFabbricati() + QStringList {pezzo(36, "1"), pezzo(70, "Z"), pezzo(116, "12")}, 1,
            {{1, {{"SEZIONE", "Z"}}}}},
        CasoRighe {"AnAnnotationInTheSectionColumnTakesTheHeaderCode",
            QStringList {pezzo(50, "Immobili siti nel Comune di ROMA Sezione di OSTIA (RM)"),
                pezzo(50, "Catasto Fabbricati (Codice sez B)"), pezzo(36, "1"), pezzo(70, "Annotazione"),
                pezzo(116, "12")},
            1, {{1, {{"COMUNE", "ROMA"}, {"SEZIONE", "B"}}}}},
        CasoRighe {"ClassUAndTheAddressLabel",
            testataFabbricati()
                + voceFabbricato("12",
                    {pezzo(350, "U"), pezzo(32, "Indirizzo"), pezzo(40, "VIA TIBURTINA 5"),
                        pezzo(562, "VARIAZIONE del 01/01/2000;"), pezzo(562, "ALTRO;")}),
            1, {{1, {{"CLASSE", "U"}, {"UBICAZIONE", "VIA TIBURTINA 5"}}}}},
        CasoRighe {"AnAddressOfSeveralPiecesJoinsTheSixthAndSeventh",
            testataFabbricati()
                + voceFabbricato("12", {QStringLiteral("562,100,#000000,8,\"Arial\",\"VIA ROMA, 12\"")}),
            1, {{1, {{"UBICAZIONE", "VIA ROMA, 12"}}}}},
        CasoRighe {"AnAddressWithADateIsDropped",
            testataFabbricati() + voceFabbricato("12", {pezzo(562, "Data: 12/03/2001")}), 1,
            {{1, {{"UBICAZIONE", ""}}}}},
        CasoRighe {"MunicipalityQuirks",
            QStringList {pezzo(50, "Immobili siti nel Comune di SANT`ANGELO (RM)"), pezzo(50, "Catasto Fabbricati"),
                pezzo(150, "Comune di ROMA PROVENIENTE (XX)"), pezzo(36, "1"), pezzo(116, "1"),
                pezzo(150, "Comune di senza parentesi"), pezzo(36, "1"), pezzo(116, "2")},
            2, {{1, {{"COMUNE", "SANT'ANGELO"}, {"PROVINCIA", ""}}}, {2, {{"COMUNE", ""}}}}}));

// Land: sheet at 62, parcel at 100, sub-unit 145, quality 190, surfaces at 270/292/316, incomes 385/457.
QStringList particellaTerreno(const QStringList &dettaglio)
{
    // There is no progressive number here: the sheet piece starts the parcel. Sheet 7 and parcel
    // 45 are fixed, so a case that needs another parcel adds its own pieces, as the one with sheet
    // 8 at 61 does.
    return QStringList {pezzo(62, "7"), pezzo(100, "45")} + dettaglio;
}

// Each label (AA, AB) comes before the quality and amounts it governs. Position 292 holds ares, so
// 50 gives 50 x 100 = 5000 and "000.50.00". Divided into portions the figures stay apart, 5000 and
// 3000; undivided they add up in the first: 8000, with incomes 10 + 3 = 13 and 4 + 1 = 5.
const QStringList dueQualita
    = {pezzo(164, "AA"), pezzo(190, "SEMINATIVO"), pezzo(292, "50"), pezzo(385, "Euro 10,00"), pezzo(457, "Euro 4,00"),
        pezzo(164, "AB"), pezzo(190, "ULIVETO"), pezzo(292, "30"), pezzo(385, "Euro 3,00"), pezzo(457, "Euro 1,00")};

// Surfaces come as hectares, ares and centiares: 1, 23 and 45 give 1 x 10000 + 23 x 100 + 45 =
// 12345 and "001.23.45". A survey per property has its land columns further right, with the sheet
// at 74, and there 2, 0 and 10 at 312, 332 and 352 give 20010. Its title counts near the top
// alone: after 22 other lines it is ignored and the per-subject columns stay in force. A new sheet
// piece closes the parcel before it, so each row keeps its own surface.
INSTANTIATE_TEST_SUITE_P(Terreni, RigheVisura,
    testing::Values(
        // A sheet just left of the usual column starts a row of its own, and ends the row before it.
        CasoRighe {"ASheetAtTheLeftEdgeEndsThePreviousParcel",
            testataTerreni()
                + QStringList {pezzo(60, "7"), pezzo(100, "45"), pezzo(270, "1"), pezzo(60, "8"), pezzo(100, "46"),
                    pezzo(270, "2")},
            2,
            {{1, {{"FOGLIO", "7"}, {"MAPPALE", "45"}, {"SUPCAT", 10000.0}}},
                {2, {{"FOGLIO", "8"}, {"MAPPALE", "46"}, {"SUPCAT", 20000.0}}}}},
        CasoRighe {"EveryColumnOfALandParcel",
            testataTerreni()
                + particellaTerreno({pezzo(145, "1"), pezzo(190, "SEMINATIVO"), pezzo(191, "IRRIGUO"), pezzo(270, "1"),
                    pezzo(292, "23"), pezzo(316, "45"), pezzo(385, "Euro 1.234,56"), pezzo(457, "Euro 5,67")}),
            1,
            {{1,
                {{"CATASTO", "CT"}, {"COMUNE", "TIVOLI"}, {"PROVINCIA", "RM"}, {"FOGLIO", "7"}, {"MAPPALE", "45"},
                    {"SUB", "1"}, {"UBICAZIONE", "SEMINATIVO IRRIGUO"}, {"CONSISTENZA", "001.23.45"},
                    {"SUPCAT", 12345.0}, {"RENDITA", 1234.56}, {"RAL", 5.67}, {"GRAFFATO", 0},
                    {"UBICAZIONE2", nullo}}}}},
        CasoRighe {"TwoQualitiesGiveTwoPortions", testataTerreni() + particellaTerreno(dueQualita), 1,
            {{1,
                {{"UBICAZIONE", "SEMINATIVO"}, {"PORZIONE", "AA"}, {"UBICAZIONE2", "ULIVETO"}, {"PORZIONE2", "AB"},
                    {"CONSISTENZA", "000.50.00"}, {"SUPCAT", 5000.0}, {"CONSISTENZA2", "000.30.00"},
                    {"SUPCAT2", 3000.0}, {"RENDITA", 10.0}, {"RAL", 4.0}, {"RENDITA2", 3.0}, {"RAL2", 1.0}}}}},
        CasoRighe {"WithoutPortionsEverythingGoesToTheFirst", testataTerreni() + particellaTerreno(dueQualita), 1,
            {{1,
                {{"UBICAZIONE2", "ULIVETO"}, {"SUPCAT", 8000.0}, {"SUPCAT2", nullo}, {"RENDITA", 13.0}, {"RAL", 5.0},
                    {"RENDITA2", 0.0}}}},
            [](ContestoRigheVisura &c) { c.lDividiPorzioni = false; }},
        CasoRighe {"TheSectionCodeComesFromTheSectionTable",
            testataTerreni(QStringLiteral("Immobili siti nel Comune di TIVOLI Sezione di VILLA ADRIANA (RM)"))
                + particellaTerreno({}),
            1, {{1, {{"COMUNE", "TIVOLI"}, {"SEZIONE", "B"}}}}},
        CasoRighe {"ANewParcelEndsTheFormer",
            testataTerreni() + particellaTerreno({pezzo(292, "10")}) + QStringList {pezzo(61, "8"), pezzo(101, "46")},
            2, {{1, {{"SUPCAT", 1000.0}}}, {2, {{"FOGLIO", "8"}, {"MAPPALE", "46"}}}}},
        CasoRighe {"ASurveyPerPropertyReadsItsOwnColumns",
            QStringList {pezzo(30, "Visura per immobile"), pezzo(50, "Immobili siti nel Comune di TIVOLI (RM)"),
                pezzo(50, "Catasto Fabbricati"), pezzo(36, "1"), pezzo(116, "3"), pezzo(562, "VIA ROMA 1;"),
                pezzo(50, "Catasto Terreni"), pezzo(74, "7"), pezzo(120, "45"), pezzo(162, "1"), pezzo(312, "2"),
                pezzo(332, "0"), pezzo(352, "10"), pezzo(437, "Euro 1,00"), pezzo(517, "Euro 2,00")},
            2,
            {{1, {{"CATASTO", "CF"}, {"UBICAZIONE", "VIA ROMA 1"}}},
                {2,
                    {{"CATASTO", "CT"}, {"FOGLIO", "7"}, {"MAPPALE", "45"}, {"SUB", "1"}, {"CONSISTENZA", "002.00.10"},
                        {"SUPCAT", 20010.0}, {"RENDITA", 1.0}, {"RAL", 2.0}, {"UBICAZIONE", ""}}}}},
        CasoRighe {"ATitlePerPropertyAfterLineTwentyKeepsThePerSubjectColumns",
            QStringList(22, pezzo(10, "riga")) + QStringList {pezzo(30, "Visura per immobile")} + testataTerreni()
                + particellaTerreno({}),
            1, {{1, {{"FOGLIO", "7"}, {"MAPPALE", "45"}}}}}));

// The preset of IMPORT for an existing document whose focused property is a building in ROMA.
TEST(RigheVisuraSpunta, TicksTheRowsOfTheFocusedPropertysMunicipalityAndKind)
{
    // Gives four rows: two sub-units of a ROMA building, a TIVOLI building and a ROMA plot. Row 3
    // fails on the municipality and row 4 on the kind, so each condition is tested by itself.
    const QStringList righe = testataFabbricati() + voceFabbricato("1", {pezzo(205, "1"), pezzo(205, "2")})
        + testataFabbricati(QStringLiteral("Immobili siti nel Comune di TIVOLI (RM)")) + voceFabbricato("2", {})
        + testataTerreni(QStringLiteral("Immobili siti nel Comune di ROMA (RM)")) + particellaTerreno({});
    struct Caso {
        // Tells whether the import was started from the tree. If so, row 1 is expected unticked
        // although it matches, which leaves 1 tick where the command gives 2.
        bool lDaAlbero;
        std::vector<bool> attese;
        int nSpuntate;
    };
    for (const Caso &caso :
        {Caso {false, {true, true, false, false}, 2}, Caso {true, {false, true, false, false}, 1}}) {
        SCOPED_TRACE(caso.lDaAlbero ? "dall'albero" : "dal comando");
        ContestoRigheVisura ctx = contestoBase();
        ctx.lConFinestra = true;
        // The survey prints ROMA in capitals, so the comparison has to ignore case for the first
        // two rows to be ticked.
        ctx.cComuneImmobile = QStringLiteral("roma");
        // Kind 1 is a building and 2 a plot of land, as the TIPOIMMOBILE values of the next test
        // show.
        ctx.nTipoImmobile = 1;
        ctx.lDaAlbero = caso.lDaAlbero;
        ClientDataSet tab;
        CreaTabellaImmobiliVisura(tab);
        EXPECT_EQ(LeggiRigheVisura(righe, ctx, tab, nullptr).nSpuntate, caso.nSpuntate);
        ASSERT_EQ(tab.recordCount(), 4);
        // Rows count from 1 and attese from 0, so row n reads element n - 1. The bool(...) hands
        // over a plain bool whichever reference type vector<bool> returns.
        for (int n = 1; n <= 4; ++n)
            controllaRiga(tab, n, {{"IMPORT", bool(caso.attese[size_t(n - 1)])}});
    }
}

// Rows of the same municipality and kind share one negative IDIMMOBILE. The two ROMA buildings
// both get -1, the ROMA plot gets -2 because its kind differs, and the FUORILISTA building gets
// -3.
TEST(RigheVisuraSpunta, ANewDocumentTicksEveryRowAndGroupsThemByMunicipalityAndKind)
{
    const QStringList righe = testataFabbricati() + voceFabbricato("1", {}) + voceFabbricato("2", {})
        + testataTerreni(QStringLiteral("Immobili siti nel Comune di ROMA (RM)")) + particellaTerreno({})
        + testataFabbricati(QStringLiteral("Immobili siti nel Comune di FUORILISTA (XX)")) + voceFabbricato("3", {});
    ContestoRigheVisura ctx = contestoBase();
    ctx.lConFinestra = true;
    ctx.lNuovaPratica = true;
    ElencoImmobiliVisura elenco;
    // The context keeps a bare pointer, so the list has to live until the read is over.
    ctx.elenco = &elenco;
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    EXPECT_EQ(LeggiRigheVisura(righe, ctx, tab, nullptr).nSpuntate, 4);
    controllaRiga(tab, 1, {{"IDIMMOBILE", -1}, {"TIPOIMMOBILE", 1}, {"IMPORT", true}});
    controllaRiga(tab, 2, {{"IDIMMOBILE", -1}, {"TIPOIMMOBILE", 1}});
    controllaRiga(tab, 3, {{"IDIMMOBILE", -2}, {"TIPOIMMOBILE", 2}});
    controllaRiga(tab, 4, {{"IDIMMOBILE", -3}, {"TIPOIMMOBILE", 1}});
    // Three entries for four rows, as rows 1 and 2 share a target. This is an ASSERT because
    // voci() is indexed right after it.
    ASSERT_EQ(elenco.count(), 3);
    // The number in the text is the id without its sign: -1 appears as "1)".
    EXPECT_EQ(elenco.voci()[0].cDescrizione, QStringLiteral("1) ROMA (RM)"));
    EXPECT_EQ(elenco.voci()[1].cDescrizione, QStringLiteral("2) ROMA (RM)"));
    // The municipality is the same as in the first entry, so the image is what tells the plot from
    // the buildings.
    EXPECT_EQ(elenco.voci()[1].nImmagine, 1);
    // The heading prints (XX), but the province is taken from the lookup, which does not know
    // FUORILISTA; hence the empty parentheses.
    EXPECT_EQ(elenco.voci()[2].cDescrizione, QStringLiteral("3) FUORILISTA ()"));
}

// The survey prints amounts the Italian way whatever separators the user has set. In the second
// pass the comma groups thousands, and a conversion following the settings could not turn 1.234,56
// into 1234.56. Positions are numbers too: misreading them would put the pieces in the wrong
// columns and lose rows or incomes.
TEST(RigheVisuraNumeri, AmountsAndPositionsIgnoreTheUsersSeparators)
{
    const QStringList righe = testataFabbricati() + voceFabbricato("12", {pezzo(505, "Euro 1.234,56")})
        + voceFabbricato("13", {pezzo(505, "Euro 99")});
    for (const auto &[decimale, migliaia] : {std::pair {u',', u'.'}, std::pair {u'.', u','}}) {
        // Lives for one pass of the loop, so each pair of separators is in force for its own read
        // and checks.
        ScopedFormatSettings separatori(decimale, migliaia);
        ClientDataSet tab;
        CreaTabellaImmobiliVisura(tab);
        LeggiRigheVisura(righe, contestoBase(), tab, nullptr);
        ASSERT_EQ(tab.recordCount(), 2);
        controllaRiga(tab, 1, {{"RENDITA", 1234.56}});
        controllaRiga(tab, 2, {{"RENDITA", 99.0}});
    }
}

TEST(RigheVisuraNormalizzazione, PositionsGetTwoDecimalsInPlace)
{
    // Just the two leading numbers change, 30 to 30.00 and 40 to 40.00; the 8 further on stays as
    // it is. Fixed decimals matter because the position tests compare a prefix of the text.
    EXPECT_EQ(NormalizzaRigaVisura(QStringLiteral("30,40,#000000,8,\"A\",\"x\"")),
        QStringLiteral("30.00,40.00,#000000,8,\"A\",\"x\""));
    // the second position is rewritten where it stands, not where its text first occurs
    EXPECT_EQ(NormalizzaRigaVisura(QStringLiteral("130.5,30,#0,8,\"A\",\"x\"")),
        QStringLiteral("130.50,30.00,#0,8,\"A\",\"x\""));
    // A line that does not begin with positions comes back unchanged instead of being refused.
    EXPECT_EQ(NormalizzaRigaVisura(QStringLiteral("testo senza posizione")), QStringLiteral("testo senza posizione"));
}

// An owner takes two lines, the name with the birth data and then the fiscal code. Both "nato a"
// and "nata in" are understood, and given names are stored in capitals. The third pair repeats the
// first and adds nothing; the last name, with its code after "C.F." on the same line and "x" on
// the next, gives no row either.
TEST(RigheVisuraSoggetti, OwnersWithTheirBirthDataOnceEach)
{
    const QStringList righe = testataFabbricati() + voceFabbricato("1", {})
        + QStringList {pezzo(40, "ROSSI Mario nato a ROMA il 05/03/1960"), pezzo(40, "RSSMRA60C05H501X"),
            pezzo(40, "BIANCHI Anna nata in MILANO il 12/07/1970"), pezzo(40, "BNCNNA70L52F205Y"),
            pezzo(40, "ROSSI Mario nato a ROMA il 05/03/1960"), pezzo(40, "RSSMRA60C05H501X"),
            pezzo(40, "VERDI Luca nato a ROMA il 01/01/1950 C.F. VRDLCU50A01H501Z"), pezzo(40, "x")};
    ClientDataSet tab, soggetti;
    CreaTabellaImmobiliVisura(tab);
    CreaTabellaSoggettiVisura(soggetti);
    // Passing the second table is what makes the read collect owners as well as properties.
    LeggiRigheVisura(righe, contestoBase(), tab, &soggetti);
    ASSERT_EQ(soggetti.recordCount(), 2);
    // primary order: fiscal code, then PROG
    controllaRiga(soggetti, 1,
        {{"COGNOME", "BIANCHI"}, {"NOME", "ANNA"}, {"LDINAS", "MILANO"}, {"DDINAS", QDate(1970, 7, 12)},
            {"CODICEFISCALE", "BNCNNA70L52F205Y"}});
    // Read first but stored second, since its code begins with RSS and the other with BNC.
    controllaRiga(soggetti, 2,
        {{"COGNOME", "ROSSI"}, {"NOME", "MARIO"}, {"LDINAS", "ROMA"}, {"DDINAS", QDate(1960, 3, 5)},
            {"CODICEFISCALE", "RSSMRA60C05H501X"}});
}

// The header of a survey per subject prints the code on the name's line and the totals on the next: the subject
// is read once with its code, and the owner row that repeats it is the same person.
TEST(RigheVisuraSoggetti, TheCodeOnTheHeaderLineIdentifiesTheSubject)
{
    // The line after the name holds totals, so it must not be taken for the code. At the end the
    // same subject returns in the two-line layout, and both layouts have to lead to one person.
    const QStringList righe = QStringList {pezzo(30, "Visura per soggetto"),
                                  pezzo(40, "ROSSI Mario nato a ROMA il 05/03/1960 (CF: RSSMRA60C05H501X)"),
                                  pezzo(40, "Totali immobili: di catasto fabbricati 1")}
        + testataFabbricati() + voceFabbricato("1", {})
        + QStringList {pezzo(40, "ROSSI Mario nato a ROMA il 05/03/1960"), pezzo(40, "RSSMRA60C05H501X"),
            pezzo(40, "BIANCHI Anna nata a MILANO il 12/07/1970"), pezzo(40, "BNCNNA70L52F205Y")};
    ClientDataSet tab, soggetti;
    CreaTabellaImmobiliVisura(tab);
    CreaTabellaSoggettiVisura(soggetti);
    LeggiRigheVisura(righe, contestoBase(), tab, &soggetti);
    // Two and not three: the header and the owner row count as one subject.
    ASSERT_EQ(soggetti.recordCount(), 2);
    controllaRiga(soggetti, 1, {{"COGNOME", "BIANCHI"}, {"CODICEFISCALE", "BNCNNA70L52F205Y"}});
    controllaRiga(soggetti, 2,
        {{"COGNOME", "ROSSI"}, {"NOME", "MARIO"}, {"LDINAS", "ROMA"}, {"DDINAS", QDate(1960, 3, 5)},
            {"CODICEFISCALE", "RSSMRA60C05H501X"}});
}

// Both inputs must end in a ValtorError, the second with a message that says what was wrong.
TEST(RigheVisuraDanneggiata, AHugeLineOrAFractionalSurfaceStopsTheRead)
{
    ClientDataSet tab;
    CreaTabellaImmobiliVisura(tab);
    // One sheet piece of 3 x 1024 x 1024 = 3145728 digits, which the read has to refuse instead of
    // storing.
    const QStringList lunga = testataFabbricati() + QStringList {pezzo(116, QString(3 * 1024 * 1024, u'9'))};
    EXPECT_THROW(LeggiRigheVisura(lunga, contestoBase(), tab, nullptr), ValtorError);
    // Position 270 holds hectares, which have to be whole: 1.5 is refused and not rounded.
    const QStringList frazione = testataTerreni() + particellaTerreno({pezzo(270, "1.5")});
    // EXPECT_THROW would not give access to the message, hence the explicit try; FAIL covers the
    // case in which nothing is thrown.
    try {
        LeggiRigheVisura(frazione, contestoBase(), tab, nullptr);
        FAIL() << "nessun errore";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("superficie non valida"))) << e.message().toStdString();
    }
}

// Inputs the line fuzzer once found: each is read or refused with a ValtorError, never worse.
TEST(RigheVisuraDanneggiata, FuzzerRegressionInputs)
{
    const QDir cartella(sourcePath(QStringLiteral("tests/fixtures/visure/fuzz-righe")));
    const QStringList files = cartella.entryList(QDir::Files);
    // Without this check an empty or misplaced folder would let the test pass with nothing read.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &nome : files) {
        SCOPED_TRACE(nome.toStdString());
        QFile f(cartella.filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Splitting on "\n" alone leaves a carriage return at the end of its line, and bytes that
        // are not valid UTF-8 become replacement characters, so odd text does reach the reader.
        const QStringList righe = QString::fromUtf8(f.readAll()).split(QStringLiteral("\n"));
        // New tables for each file, so the rows of one input cannot influence the next.
        ClientDataSet tab, soggetti;
        CreaTabellaImmobiliVisura(tab);
        CreaTabellaSoggettiVisura(soggetti);
        ContestoRigheVisura ctx = contestoBase();
        ElencoImmobiliVisura elenco;
        ctx.elenco = &elenco;
        // With the list and this option set, the inputs also pass through the code that groups and
        // ticks the rows.
        ctx.lConFinestra = true;
        // Just ValtorError is swallowed; another exception leaves the loop and fails the test. The
        // rows themselves are not checked.
        try {
            LeggiRigheVisura(righe, ctx, tab, &soggetti);
        } catch (const ValtorError &) {
        }
    }
}

} // namespace
