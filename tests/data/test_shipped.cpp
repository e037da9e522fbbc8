/*
 * Loads the data files shipped with the program and checks their field layouts, row counts and
 * contents against the expectations written out here. Paths go through systemFile into a
 * ClientDataSet; the layout tests look at its fields directly, while loadComuni and loadTree first
 * copy its rows into plain structs that the later tests search. Each test loads what it needs
 * afresh, so the tests share nothing but constants and can run in any order. The expected values
 * mirror the files closely, so an intended change to a shipped table usually needs a matching
 * change here.
 */
#include "common/codicefiscale.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// VALTOR_SHIPPED_DIR has to expand to a string literal, because it is joined to "/Sistema" at
// compile time. The name may contain a subfolder, as in "PERIZIE/RELAZIONE STANDARD.XML".
QString systemFile(const QString &name)
{
    return QDir(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema")).filePath(name);
}

// One column as the test expects to find it. It carries no position of its own: its index in the
// surrounding vector is the position the field must have in the file.
struct ExpectedField {
    const char *name;
    FieldType type;
    int size; // -1: the layout leaves the size open
};

// One file and its layout. The name becomes the last part of the test's name, so it must be unique
// within the suite and keep to letters, digits and underscores. A rows value of 0 is a real
// expectation, namely an empty table, and differs from -1.
struct LayoutCase {
    const char *name;
    const char *file;
    std::vector<ExpectedField> fields;
    int rows; // -1: any number
};
VALTOR_PRINT_CASE_NAME(LayoutCase)

const std::vector<ExpectedField> kReportTree = {
    {"IDUNICO", ftAutoInc, -1},
    {"PADRE", ftInteger, -1},
    {"ORDINE", ftInteger, -1},
    {"TIPONODO", ftInteger, -1},
    {"DESCRIZIONE", ftWideString, -1},
    {"TESTO", ftMemo, -1},
    {"DASTAMPARE", ftBoolean, -1},
    {"CODARTICOLO", ftInteger, -1},
};

// Shared by the two coefficient files, so both must keep the same columns in the same order. PADRE
// holds 0 for a category and otherwise the IDUNICO of the category a coefficient belongs to.
const std::vector<ExpectedField> kCoefficienti = {
    {"IDUNICO", ftAutoInc, -1},
    {"PADRE", ftInteger, -1},
    {"ORDINE", ftInteger, -1},
    {"DESCRIZIONE", ftWideString, -1},
    {"COEFFICIENTE", ftBCD, -1},
    {"SELEZIONE", ftInteger, -1},
};

// The appraiser record: professionals archive fields after its IDUNICO.
const std::vector<ExpectedField> kProfessionista = {
    {"COGNOME-RAGSOC", ftWideString, 60},
    {"NOME", ftWideString, 60},
    {"TITOLOPROFESSIONALE", ftWideString, 20},
    {"LDINAS", ftWideString, 80},
    {"PDINAS", ftWideString, 2},
    {"DDINAS", ftDate, -1},
    {"SESSO", ftWideString, 9},
    {"CALCCODICE", ftBoolean, -1},
    {"CODFIS", ftWideString, 16},
    {"PIVA", ftWideString, 11},
    {"LDIRES", ftWideString, 80},
    {"PDIRES", ftWideString, 2},
    {"CAPDIRES", ftWideString, 5},
    {"IDIRES", ftWideString, 80},
    {"NCIVICODIRES", ftWideString, 10},
    {"LSEDELEG", ftWideString, 80},
    {"PSEDELEG", ftWideString, 2},
    {"CAPSEDELEG", ftWideString, 5},
    {"ISEDELEG", ftWideString, 80},
    {"NCIVICOSEDELEG", ftWideString, 10},
    {"ALBO", ftWideString, 150},
    {"NUMEROALBO", ftWideString, 10},
    {"DATAALBO", ftDate, -1},
    {"TIPODOC", ftWideString, 30},
    {"NUMDOC", ftWideString, 20},
    {"AUTDOC", ftWideString, 35},
    {"DATADOC", ftDate, -1},
    {"TELEFONO", ftWideString, 20},
    {"FAX", ftWideString, 20},
    {"EMAIL", ftWideString, 100},
    {"SITOWEB", ftWideString, 100},
    {"ASSICURAZIONEPRESSO", ftWideString, 100},
    {"ASSICURAZIONENUMERO", ftWideString, 20},
    {"ASSICURAZIONEMASSIMALE", ftBCD, 2},
    {"ASSICURAZIONEDATA", ftDate, -1},
    {"FIRMA", ftGraphic, -1},
    {"PEC", ftWideString, 100},
};

// Puts the key in front of the 37 fields of the shared record, which makes 38 in all. Adding a
// field to kProfessionista therefore changes what is expected of PROFESSIONISTI.CDS as well.
std::vector<ExpectedField> professionisti()
{
    std::vector<ExpectedField> fields = {{"IDUNICO", ftAutoInc, -1}};
    fields.insert(fields.end(), kProfessionista.begin(), kProfessionista.end());
    return fields;
}

// IDUNICO comes third here, after the two name fields, not first as in professionisti(). The order
// must stay as it is, since fields are compared by position.
const std::vector<ExpectedField> kGiudici = {
    {"COGNOME-RAGSOC", ftWideString, 100},
    {"NOME", ftWideString, 60},
    {"IDUNICO", ftAutoInc, -1},
    {"NATURA", ftWideString, 17},
    {"LDINAS", ftWideString, 80},
    {"PDINAS", ftWideString, 2},
    {"DDINAS", ftDate, -1},
    {"SESSO", ftWideString, 9},
    {"CALCCODICE", ftBoolean, -1},
    {"CODFIS", ftWideString, 16},
    {"PIVA", ftWideString, 11},
    {"SCIVILE", ftWideString, 30},
    {"LDIRES", ftWideString, 80},
    {"PDIRES", ftWideString, 2},
    {"CAPDIRES", ftWideString, 5},
    {"IDIRES", ftWideString, 80},
    {"NCIVICODIRES", ftWideString, 10},
    {"NAZIONEDIRES", ftWideString, 50},
    {"LSEDELEG", ftWideString, 80},
    {"PSEDELEG", ftWideString, 2},
    {"CAPSEDELEG", ftWideString, 5},
    {"ISEDELEG", ftWideString, 80},
    {"NCIVICOSEDELEG", ftWideString, 10},
    {"NAZIONESEDELEG", ftWideString, 50},
    {"TRIBUNALE", ftWideString, 80},
    {"REGIMP", ftWideString, 15},
    {"REA", ftWideString, 10},
    {"CAPSOC", ftBCD, 2},
    {"CAPSOCINTVERS", ftBoolean, -1},
    {"TELEFONO", ftWideString, 20},
    {"EMAIL", ftWideString, 100},
    {"COMMITTENTE", ftBoolean, -1},
    {"LEGALI", ftWideMemo, -1},
    {"TIPODOC", ftWideString, 30},
    {"NUMDOC", ftWideString, 20},
    {"AUTDOC", ftWideString, 35},
    {"DATADOC", ftDate, -1},
    {"TIPOSOGGETTOESECUZIONE", ftInteger, -1},
    {"FAX", ftWideString, -1},
    {"PEC", ftWideString, -1},
    {"SITOWEB", ftWideString, -1},
};

// Adds nothing to its base; it exists to give the suite its name and its parameter type.
class ShippedLayout : public ::testing::TestWithParam<LayoutCase> { };

// Compares the file with the expected layout field by field, in order. A missing, extra, renamed
// or moved column fails even when the data could still be read by name.
TEST_P(ShippedLayout, LoadsWithItsLayout)
{
    const LayoutCase &c = GetParam();
    ClientDataSet ds;
    ds.loadFromFile(systemFile(QString::fromUtf8(c.file)));
    // This has to stop the test on failure: the loop runs over the fields of the file and uses the
    // same index in the expected list, so a file with more fields would run past its end.
    ASSERT_EQ(ds.fieldCount(), int(c.fields.size()));
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const ExpectedField &e = c.fields.at(size_t(i));
        const Field &f = ds.field(i);
        EXPECT_EQ(f.name(), QString::fromLatin1(e.name)) << "field " << i;
        EXPECT_EQ(f.dataType(), e.type) << e.name;
        // Three outcomes are possible. In COMUNI.CDS, CODICE must have size 4 exactly, COMUNE with
        // -1 may have any size above zero because it is a wide string, and AUTOINC with -1 has its
        // size left unchecked.
        if (e.size >= 0) {
            EXPECT_EQ(f.size(), e.size) << e.name;
        } else if (e.type == ftWideString) {
            EXPECT_GT(f.size(), 0) << e.name;
        }
    }
    // Zero passes this condition on purpose, so PROFESSIONISTI.CDS and Giudici.CDS are required to
    // ship without rows.
    if (c.rows >= 0) {
        EXPECT_EQ(ds.recordCount(), c.rows);
    }
}

// The lambda at the end names each test after its case, for example
// SystemFolder/ShippedLayout.LoadsWithItsLayout/comuni. The 13665 rows of COMUNI.CDS are the sum
// of the four counts in CountsCodesAndKnownRows, so the two places must be changed together.
INSTANTIATE_TEST_SUITE_P(SystemFolder, ShippedLayout,
    ::testing::Values(LayoutCase {"comuni", "COMUNI.CDS",
                          {{"AUTOINC", ftAutoInc, -1}, {"CODICE", ftWideString, 4}, {"COMUNE", ftWideString, -1},
                              {"PROVINCIA", ftWideString, 2}, {"CAP", ftWideString, 5}, {"SOPPRESSO", ftBoolean, -1}},
                          13665},
        LayoutCase {"uffici", "UFFICI.CDS", {{"CITTA", ftWideString, -1}, {"CODICE", ftWideString, -1}}, 107},
        LayoutCase {"qualitaTerreni", "QUALITATERRENI.CDS",
            {{"DESCRIZIONE", ftWideString, -1}, {"IDUNICO", ftAutoInc, -1}}, -1},
        LayoutCase {"valoriCaratteristiche", "VALORICARATTERISTICHE.CDS",
            {{"TIPO", ftInteger, -1}, {"ORDINE", ftInteger, -1}, {"IDUNICO", ftAutoInc, -1},
                {"DESCRIZIONE", ftWideString, -1}, {"VALORE", ftBCD, -1}},
            -1},
        LayoutCase {"opzioni", "OPZIONI.CDS", {{"USESKIN", ftBoolean, -1}, {"TIPOWP", ftWideString, 1}}, 1},
        LayoutCase {"autoUpdate", "AUTOUPDATE.CDS", {{"LASTUPDATE", ftDate, -1}, {"FREQUENZA", ftInteger, -1}}, 1},
        LayoutCase {"intestazione", "INTESTAZIONE.CDS",
            {{"RAGIONESOCIALE", ftWideString, -1}, {"LSEDELEG", ftWideString, -1}, {"PSEDELEG", ftWideString, -1},
                {"CAPSEDELEG", ftWideString, -1}, {"ISEDELEG", ftWideString, -1}, {"NCIVICOSEDELEG", ftWideString, -1},
                {"CODFIS", ftWideString, -1}, {"PIVA", ftWideString, -1}, {"NUMTEL", ftWideString, -1},
                {"EMAIL", ftWideString, -1}, {"FAX", ftWideString, -1}, {"TITOLAREPRIVACY", ftWideString, -1},
                {"CELLULARE", ftWideString, -1}, {"PEC", ftWideString, 100}, {"SITOWEB", ftWideString, -1},
                {"ALTRO", ftWideString, 100}, {"FIGURA", ftGraphic, -1}},
            1},
        LayoutCase {"professionisti", "PROFESSIONISTI.CDS", professionisti(), 0},
        LayoutCase {"giudici", "Giudici.CDS", kGiudici, 0},
        LayoutCase {"coniugazioni", "CONIUGAZIONI.CDS",
            {{"CHIAVE", ftWideString, -1}, {"SINGOLAREMASCHILE", ftWideString, -1},
                {"PLURALEMASCHILE", ftWideString, -1}, {"SINGOLAREFEMMINILE", ftWideString, -1},
                {"PLURALEFEMMINILE", ftWideString, -1}, {"IDUNICO", ftAutoInc, -1}},
            -1},
        LayoutCase {"variabili", "VARIABILI.CDS",
            {{"TIPO", ftWideString, 2}, {"NOME", ftWideString, -1}, {"DESCRIZIONE", ftMemo, -1},
                {"SEPARATOR", ftBoolean, -1}, {"ORDINE", ftInteger, -1}, {"IDUNICO", ftAutoInc, -1}},
            -1},
        LayoutCase {"coefficientiFabbricati", "COEFFICIENTIFABBRICATI.CDS", kCoefficienti, -1},
        LayoutCase {"coefficientiTerreni", "COEFFICIENTITERRENI.CDS", kCoefficienti, -1},
        LayoutCase {"pacchettoVerbale", "AGGVERBALE202.XML", kReportTree, 1},
        LayoutCase {"pacchettoNomina", "AGGVERBALE301A.XML", kReportTree, 1},
        LayoutCase {"pacchettoEsecuzione", "AGGVERBALE301E.XML", kReportTree, 1},
        LayoutCase {"relazioneStandard", "PERIZIE/RELAZIONE STANDARD.XML", kReportTree, -1},
        LayoutCase {"relazioneEsecuzione", "PERIZIE/RELAZIONE ESECUZIONE.XML", kReportTree, -1},
        LayoutCase {"schemaSuperficiVuoto", "SCHEMISUPERFICI/EMPTY",
            {{"IDUNICO", ftAutoInc, -1}, {"DESCRIZIONE", ftWideString, -1}, {"NOTE", ftWideMemo, -1},
                {"VALORE", ftBCD, -1}, {"RANGEDA", ftBCD, -1}, {"RANGEA", ftBCD, -1}, {"RANGETEXT", ftWideString, -1}},
            0}),
    [](const ::testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// A row copied out of COMUNI.CDS, so that it outlives the dataset it was read from. The postal
// code is kept as text because leading zeros count, as in 00100 for ROMA.
struct Comune {
    QString codice, comune, provincia, cap;
    bool soppresso;
};

// Returns the rows in file order. FirstRowOfANameHasTheCurrentCode depends on that order, so the
// rows must not be sorted or filtered here.
QList<Comune> loadComuni()
{
    ClientDataSet ds;
    ds.loadFromFile(systemFile(QStringLiteral("COMUNI.CDS")));
    QList<Comune> rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        // The values are matched to the members of Comune by position. The first four are all
        // strings, so swapping two of them would still compile and mix up the columns.
        rows << Comune {ds.fieldByName(QStringLiteral("CODICE")).asString(),
            ds.fieldByName(QStringLiteral("COMUNE")).asString(), ds.fieldByName(QStringLiteral("PROVINCIA")).asString(),
            ds.fieldByName(QStringLiteral("CAP")).asString(), ds.fieldByName(QStringLiteral("SOPPRESSO")).asBoolean()};
    }
    return rows;
}

// Checks rules that hold for each row, then the totals, then a few rows whose content is known.
TEST(ShippedComuni, CountsCodesAndKnownRows)
{
    const QList<Comune> rows = loadComuni();
    // Each row adds one to exactly one of these counters: the nested conditional at the end of the
    // loop picks the variable itself, by foreign or not and suppressed or not, and the increment
    // applies to that.
    int current = 0, suppressed = 0, foreign = 0, foreignOld = 0;
    QSet<QString> currentCodes;
    for (const Comune &c : rows) {
        ASSERT_EQ(c.codice.size(), 4) << c.comune.toStdString();
        EXPECT_EQ(c.comune, c.comune.toUpper()) << c.comune.toStdString();
        EXPECT_EQ(c.provincia.size(), 2) << c.comune.toStdString();
        const bool isForeign = c.provincia == QLatin1String("EE");
        // Comparing the two flags tests both directions at once: a row with province EE must have
        // a code starting with Z, and a code starting with Z must not appear under an Italian
        // province.
        EXPECT_EQ(isForeign, c.codice.startsWith(QLatin1Char('Z'))) << c.comune.toStdString();
        // Uniqueness is asked of current rows only. A suppressed row may repeat a code that is
        // still in use, which is how an old name of an existing place is recorded.
        if (!c.soppresso) {
            EXPECT_FALSE(currentCodes.contains(c.codice)) << "duplicate current code " << c.codice.toStdString();
            currentCodes.insert(c.codice);
            // Foreign states are left out because they need no postal code; REGNO UNITO below is
            // expected to have an empty one.
            if (!isForeign) {
                EXPECT_EQ(c.cap.size(), 5) << c.comune.toStdString();
            }
        }
        (isForeign ? (c.soppresso ? foreignOld : foreign) : (c.soppresso ? suppressed : current))++;
    }
    // The four totals add up to the whole table: 7896 + 5434 + 245 + 90 = 13665. Moving a row from
    // current to suppressed changes two of them but not the sum.
    EXPECT_EQ(current, 7896);
    EXPECT_EQ(suppressed, 5434);
    EXPECT_EQ(foreign, 245);
    EXPECT_EQ(foreignOld, 90);

    // Searches by name and province together, since a name alone can belong to several places. It
    // returns a pointer into rows, or null when nothing matches, so each result is asserted before
    // it is used.
    auto find = [&](const QString &name, const QString &province) -> const Comune * {
        for (const Comune &c : rows) {
            if (c.comune == name && c.provincia == province)
                return &c;
        }
        return nullptr;
    };
    const Comune *abetone = find(QStringLiteral("ABETONE CUTIGLIANO"), QStringLiteral("PT"));
    ASSERT_NE(abetone, nullptr);
    EXPECT_EQ(abetone->codice, QStringLiteral("M376"));
    EXPECT_EQ(abetone->cap, QStringLiteral("51024"));
    EXPECT_FALSE(abetone->soppresso);
    const Comune *roma = find(QStringLiteral("ROMA"), QStringLiteral("RM"));
    ASSERT_NE(roma, nullptr);
    EXPECT_EQ(roma->codice, QStringLiteral("H501"));
    EXPECT_EQ(roma->cap, QStringLiteral("00100"));
    // The suppressed ABETONE must remain beside the current ABETONE CUTIGLIANO of the same
    // province, under its own code.
    const Comune *old = find(QStringLiteral("ABETONE"), QStringLiteral("PT"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->codice, QStringLiteral("A012"));
    EXPECT_TRUE(old->soppresso);
    const Comune *uk = find(QStringLiteral("REGNO UNITO"), QStringLiteral("EE"));
    ASSERT_NE(uk, nullptr);
    EXPECT_EQ(uk->codice, QStringLiteral("Z114"));
    EXPECT_FALSE(uk->soppresso);
    EXPECT_TRUE(uk->cap.isEmpty());
}

// A name is looked up by its first row: the current row when there is one, else an old name of a code still in
// use, so that a place known by several codes gives its current code.
TEST(ShippedComuni, FirstRowOfANameHasTheCurrentCode)
{
    const QList<Comune> rows = loadComuni();
    // Filled in a pass of its own before any name is judged, because an old name may stand in the
    // table ahead of the current row with the same code.
    QSet<QString> liveCodes;
    for (const Comune &c : rows) {
        if (!c.soppresso)
            liveCodes.insert(c.codice);
    }
    // Points into rows, which stays unchanged for the whole test. The check before the insert
    // matters: inserting again under the same key would replace the value and leave the last row
    // of a name instead of the first.
    QHash<QString, const Comune *> first;
    QSet<QString> withCurrentRow, withLiveCode;
    for (const Comune &c : rows) {
        if (!first.contains(c.comune))
            first.insert(c.comune, &c);
        // Any name in this set is also in withLiveCode, as the code of a current row is live by
        // definition. The second set adds names that are themselves suppressed but have a row
        // whose code is still used.
        if (!c.soppresso)
            withCurrentRow.insert(c.comune);
        if (liveCodes.contains(c.codice))
            withLiveCode.insert(c.comune);
    }
    // A name in neither set, such as ABETONE with its code A012, has no better row to offer, so
    // nothing is required of its first one.
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
        if (withCurrentRow.contains(it.key())) {
            EXPECT_FALSE(it.value()->soppresso) << it.key().toStdString();
        }
        if (withLiveCode.contains(it.key())) {
            EXPECT_TRUE(liveCodes.contains(it.value()->codice)) << it.key().toStdString();
        }
    }
}

namespace {
// A place of birth as a user might enter it, and the code that must come out.
struct LuogoCase {
    const char *name;
    const char *luogo;
    const char *codice;
};
VALTOR_PRINT_CASE_NAME(LuogoCase)

class ShippedLuogoDiNascita : public ::testing::TestWithParam<LuogoCase> { };
} // namespace

// Runs the real calculation against the shipped table, so it covers the lookup and the row order
// together. The place is given without a province, which leaves the name alone to decide between
// places that share it.
TEST_P(ShippedLuogoDiNascita, GivesTheCurrentCode)
{
    ClientDataSet comuni;
    comuni.loadFromFile(systemFile(QStringLiteral("COMUNI.CDS")));
    const LuogoCase &c = GetParam();
    TCodiceFiscale cf;
    // The calculator is handed a pointer to the dataset. As comuni is declared before cf, it is
    // destroyed after it and stays valid throughout.
    cf.SetDataSetCOMUNI(&comuni);
    cf.SetCognome(QStringLiteral("Rossi"));
    cf.SetNome(QStringLiteral("Mario"));
    cf.SetLuogodiNascita(QString::fromUtf8(c.luogo));
    // The code is read after this call. Surname and name are the same in each case, since only the
    // code of the place is compared.
    cf.Calcola();
    EXPECT_EQ(cf.CodiceComune(), QString::fromLatin1(c.codice));
}

// Most groups below hold names that occur in several rows, where the answer depends on which row
// is met first. "Kazakhstan" is the one entry in mixed case; the table holds upper case names, so
// it also shows that the lookup copes with a difference in case.
INSTANTIATE_TEST_SUITE_P(NomiConPiuCodici, ShippedLuogoDiNascita,
    ::testing::Values(
        // Old names of a foreign state: the code still in use, not the suppressed one.
        LuogoCase {"kazakistan", "KAZAKISTAN", "Z255"}, LuogoCase {"kazakhstan", "Kazakhstan", "Z255"},
        LuogoCase {"kirghizistan", "KIRGHIZISTAN", "Z256"}, LuogoCase {"armenia", "ARMENIA", "Z252"},
        LuogoCase {"azerbaigian", "AZERBAIGIAN", "Z253"}, LuogoCase {"georgia", "GEORGIA", "Z254"},
        LuogoCase {"malaysia", "MALAYSIA", "Z247"}, LuogoCase {"tagikistan", "TAGIKISTAN", "Z257"},
        LuogoCase {"turkmenistan", "TURKMENISTAN", "Z258"}, LuogoCase {"uzbekistan", "UZBEKISTAN", "Z259"},
        LuogoCase {"antilleBritanniche", "ANTILLE BRITANNICHE", "Z523"},
        // Old names of municipalities still in existence, before suppressed municipalities of that name.
        LuogoCase {"campolongo", "CAMPOLONGO", "B546"}, LuogoCase {"groppello", "GROPPELLO", "E195"},
        LuogoCase {"castelletto", "CASTELLETTO", "B154"}, LuogoCase {"montesecco", "MONTESECCO", "F500"},
        LuogoCase {"ono", "ONO", "G074"}, LuogoCase {"rancio", "RANCIO", "H173"},
        LuogoCase {"santaMaria", "SANTA MARIA", "C717"}, LuogoCase {"lugnano", "LUGNANO", "E392"},
        LuogoCase {"santAntonio", "SANT'ANTONIO", "I298"},
        // Several live codes under one old name: the first by province.
        LuogoCase {"albaredo", "ALBAREDO", "A135"}, LuogoCase {"castiglione", "CASTIGLIONE", "C296"},
        // A current municipality before a suppressed one of its name.
        LuogoCase {"bagnaria", "BAGNARIA", "A550"},
        // Two current municipalities of one name: the first by province.
        LuogoCase {"castro", "CASTRO", "C337"},
        // Suppressed municipalities stay findable when no code of their name is in use.
        LuogoCase {"abetone", "ABETONE", "A012"}, LuogoCase {"abbadia", "ABBADIA", "A002"},
        LuogoCase {"vighizzolo", "VIGHIZZOLO", "L877"}),
    [](const auto &info) { return std::string(info.param.name); });

// Looks up each office in COMUNI.CDS, so the two tables cannot drift apart. An office fails if its
// town is spelled differently, lies in another province or has been suppressed.
TEST(ShippedTables, OfficesAreProvincialChiefTowns)
{
    QSet<QString> towns;
    for (const Comune &c : loadComuni()) {
        // The key joins name and province, because the name by itself would also accept a town of
        // the same name elsewhere. The separator must be the same as in the lookup below.
        if (!c.soppresso)
            towns.insert(c.comune + QLatin1Char('|') + c.provincia);
    }
    ClientDataSet ds;
    ds.loadFromFile(systemFile(QStringLiteral("UFFICI.CDS")));
    QSet<QString> provinces;
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString citta = ds.fieldByName(QStringLiteral("CITTA")).asString();
        const QString codice = ds.fieldByName(QStringLiteral("CODICE")).asString();
        EXPECT_TRUE(towns.contains(citta + QLatin1Char('|') + codice)) << citta.toStdString();
        // No province may have two offices. With the 107 rows required by the layout test, this
        // means 107 different provinces.
        EXPECT_FALSE(provinces.contains(codice)) << codice.toStdString();
        provinces.insert(codice);
    }
}

// Checks the contents of the tables whose single row is required by the layout cases: no update
// date yet, the default options, and a blank letterhead.
TEST(ShippedTables, OneRowTablesStartFresh)
{
    ClientDataSet update;
    update.loadFromFile(systemFile(QStringLiteral("AUTOUPDATE.CDS")));
    update.first();
    EXPECT_TRUE(update.fieldByName(QStringLiteral("LASTUPDATE")).isNull());

    ClientDataSet options;
    options.loadFromFile(systemFile(QStringLiteral("OPZIONI.CDS")));
    options.first();
    EXPECT_TRUE(options.fieldByName(QStringLiteral("USESKIN")).asBoolean());
    EXPECT_EQ(options.fieldByName(QStringLiteral("TIPOWP")).asString(), QStringLiteral("2"));

    ClientDataSet letterhead;
    letterhead.loadFromFile(systemFile(QStringLiteral("INTESTAZIONE.CDS")));
    letterhead.first();
    // Goes through the fields by index instead of by name, so the picture field is covered too,
    // and so is any column added later.
    for (int i = 0; i < letterhead.fieldCount(); ++i)
        EXPECT_TRUE(letterhead.field(i).isNull()) << letterhead.field(i).name().toStdString();
}

// Groups the levels by TIPO and checks each group by itself, since values only need to grow within
// one kind.
TEST(ShippedTables, LevelsCoverEveryEditedKindInOrder)
{
    ClientDataSet ds;
    ds.loadFromFile(systemFile(QStringLiteral("VALORICARATTERISTICHE.CDS")));
    // Each list keeps the order of the rows in the file, and the comparison of neighbours below
    // relies on it. A kind gets its list the first time it is met.
    QMap<int, QList<double>> values;
    for (ds.first(); !ds.eof(); ds.next()) {
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(),
            ds.fieldByName(QStringLiteral("IDUNICO")).asInteger());
        EXPECT_FALSE(ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString().isEmpty());
        values[ds.fieldByName(QStringLiteral("TIPO")).asInteger()]
            << ds.fieldByName(QStringLiteral("VALORE")).asFloat();
    }
    for (int kind = 1; kind <= 10; ++kind) {
        // value() gives an empty list for a kind that is not in the table, so a missing kind fails
        // here with size 0. The assertion also guarantees that index 1 exists for the check after
        // the loop.
        ASSERT_GE(values.value(kind).size(), 3) << "kind " << kind;
        // Levels grow with their order, and no two levels of a kind share a value.
        for (qsizetype i = 1; i < values.value(kind).size(); ++i)
            EXPECT_LT(values.value(kind).at(i - 1), values.value(kind).at(i)) << "kind " << kind;
    }
    // The exact comparison is sound because -0.5 has an exact binary representation.
    EXPECT_DOUBLE_EQ(values.value(1).at(1), -0.5);
}

// Requires these names to be present but sets no limit on others, so qualities can be added to the
// table without touching this test.
TEST(ShippedTables, LandQualitiesHoldTheCadastralOnes)
{
    ClientDataSet ds;
    ds.loadFromFile(systemFile(QStringLiteral("QUALITATERRENI.CDS")));
    QStringList names;
    for (ds.first(); !ds.eof(); ds.next())
        names << ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString();
    for (const char *q : {"SEMINATIVO", "SEMINATIVO IRRIGUO", "PRATO", "PASCOLO", "BOSCO CEDUO", "BOSCO D'ALTO FUSTO",
             "ULIVETO", "VIGNETO", "FRUTTETO", "AGRUMETO", "ORTO", "INCOLTO PRODUTTIVO"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(q))) << q;
}

// One row of a report tree. The tree is kept flat: padre holds the id of the parent node, or 0 for
// the root. The article is kept as a variant, and toInt() gives 0 when it is null, so nodes
// without one never match an article number.
struct Node {
    int id, padre, ordine, tipo;
    QString titolo, testo;
    bool stampa;
    QVariant articolo;
};

// Accepts templates and packages alike, as both have the layout in kReportTree. The initialiser
// below follows the member order of Node; the first four are all integers, so a swap there would
// go unnoticed by the compiler.
QList<Node> loadTree(const QString &file)
{
    ClientDataSet ds;
    ds.loadFromFile(systemFile(file));
    QList<Node> nodes;
    for (ds.first(); !ds.eof(); ds.next()) {
        nodes << Node {ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(),
            ds.fieldByName(QStringLiteral("PADRE")).asInteger(), ds.fieldByName(QStringLiteral("ORDINE")).asInteger(),
            ds.fieldByName(QStringLiteral("TIPONODO")).asInteger(),
            ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString(),
            ds.fieldByName(QStringLiteral("TESTO")).asString(),
            ds.fieldByName(QStringLiteral("DASTAMPARE")).asBoolean(),
            ds.fieldByName(QStringLiteral("CODARTICOLO")).value()};
    }
    return nodes;
}

// Compares the whole title, including case, and returns the first match or null. The result points
// into the list passed in, so callers keep that list in a variable; passing the result of loadTree
// directly would leave a dangling pointer.
const Node *byTitle(const QList<Node> &nodes, const QString &title)
{
    for (const Node &n : nodes) {
        if (n.titolo == title)
            return &n;
    }
    return nullptr;
}

// Used by the TEST_P below. The plain tests that share its name do not derive from it, and the
// parameterised ones run under Templates/ShippedTree, so the names do not collide.
class ShippedTree : public ::testing::TestWithParam<const char *> { };

TEST_P(ShippedTree, IsARootedTreeOfRtfNodes)
{
    const QList<Node> nodes = loadTree(QString::fromUtf8(GetParam()));
    // Five is the smallest size that can meet the checks below: one root and four chapters.
    ASSERT_GE(nodes.size(), 5);
    // Collected before the parents are checked, so a node may come before its parent in the file.
    QSet<int> ids;
    for (const Node &n : nodes)
        ids.insert(n.id);
    // A set drops duplicates, so equal sizes mean that no id is used twice.
    EXPECT_EQ(ids.size(), nodes.size());
    int roots = 0, chapters = 0;
    for (const Node &n : nodes) {
        // The root is only counted and checked for its id; the rules on text and print flag apply
        // to the nodes under it.
        if (n.padre == 0) {
            ++roots;
            EXPECT_EQ(n.id, 1);
            continue;
        }
        EXPECT_TRUE(ids.contains(n.padre)) << n.titolo.toStdString();
        // Type 0 marks a chapter, and chapters hang directly from the root, whose id is fixed at 1
        // by the check above. Nodes of other types may sit deeper.
        if (n.tipo == 0) {
            ++chapters;
            EXPECT_EQ(n.padre, 1) << n.titolo.toStdString();
        }
        EXPECT_TRUE(n.testo.startsWith(QLatin1String("{\\rtf1"))) << n.titolo.toStdString();
        EXPECT_TRUE(n.stampa) << n.titolo.toStdString();
    }
    EXPECT_EQ(roots, 1);
    EXPECT_GE(chapters, 4);
    const Node *attachments = byTitle(nodes, QStringLiteral("ELENCO DEGLI ALLEGATI"));
    ASSERT_NE(attachments, nullptr);
    EXPECT_TRUE(attachments->testo.contains(QLatin1String("$ELENCOALLEGATI$")));
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ShippedTree, ::testing::Values("PERIZIE/RELAZIONE STANDARD.XML", "PERIZIE/RELAZIONE ESECUZIONE.XML"));

// Counts both types, 2 and -1, as a sworn record: the ordinary report must contain exactly one
// node of either type, directly under the root.
TEST(ShippedTree, TheOrdinaryReportHasOneSwornRecord)
{
    const QList<Node> nodes = loadTree(QStringLiteral("PERIZIE/RELAZIONE STANDARD.XML"));
    int sworn = 0;
    for (const Node &n : nodes) {
        if (n.tipo == 2 || n.tipo == -1) {
            ++sworn;
            EXPECT_EQ(n.padre, 1);
        }
    }
    EXPECT_EQ(sworn, 1);
}

// Pins down the nodes that set the court report apart: which types it may hold, which article the
// appointment carries, and where the question and the valuation of the lots stand.
TEST(ShippedTree, TheCourtReportIsInItsRevisedForm)
{
    const QList<Node> nodes = loadTree(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML"));
    for (const Node &n : nodes)
        EXPECT_TRUE(n.tipo == 0 || n.tipo == 1) << "no sworn record in a court report: " << n.titolo.toStdString();
    const Node *nomina = byTitle(nodes, QStringLiteral("Nomina ed accertamenti richiesti al Consulente"));
    ASSERT_NE(nomina, nullptr);
    EXPECT_EQ(nomina->articolo.toInt(), 3011);
    const Node *quesito = byTitle(nodes, QStringLiteral("QUESITO PER IL CTU"));
    const Node *lotti = byTitle(nodes, QStringLiteral("VALUTAZIONE LOTTI"));
    ASSERT_NE(quesito, nullptr);
    ASSERT_NE(lotti, nullptr);
    // Only the relative order matters here, so nodes can be inserted between the two without
    // breaking the test.
    EXPECT_LT(quesito->ordine, lotti->ordine);
    EXPECT_TRUE(lotti->testo.contains(QLatin1Char('^')));
    const Node *possesso = byTitle(nodes, QStringLiteral("STATO DI POSSESSO DEL BENE"));
    ASSERT_NE(possesso, nullptr);
    EXPECT_EQ(possesso->padre, lotti->id);
    EXPECT_TRUE(possesso->testo.contains(QLatin1String("~$STATO-POSSESSO-BENE$")));
    const Node *scheda = byTitle(nodes, QStringLiteral("SCHEDA DI VALUTAZIONE DEI SINGOLI IMMOBILI"));
    ASSERT_NE(scheda, nullptr);
    EXPECT_EQ(scheda->tipo, 1);
    EXPECT_TRUE(scheda->testo.contains(QLatin1Char('~')));
}

// Checks the position of the node with article 3015 inside the template; its text is compared with
// a package in the next test.
TEST(ShippedTree, TheCourtReportHoldsThePackageNodeBeforeThePossession)
{
    const QList<Node> nodes = loadTree(QStringLiteral("PERIZIE/RELAZIONE ESECUZIONE.XML"));
    const Node *possesso = byTitle(nodes, QStringLiteral("STATO DI POSSESSO DEL BENE"));
    ASSERT_NE(possesso, nullptr);
    const Node *nuovo = nullptr;
    // Searches by article number because byTitle only knows titles. There is no early exit, so if
    // several nodes had this number the last one would be checked.
    for (const Node &n : nodes) {
        if (n.articolo.toInt() == 3015)
            nuovo = &n;
    }
    ASSERT_NE(nuovo, nullptr);
    EXPECT_EQ(nuovo->padre, possesso->padre);
    // Same parent and consecutive order values make the two direct neighbours: with the possession
    // node at 5, this one must be at 4.
    EXPECT_EQ(nuovo->ordine + 1, possesso->ordine);
    EXPECT_TRUE(nuovo->testo.contains(QLatin1Char('~')));
}

// A package and its template hold the same node twice, so an edit to the text in one has to be
// repeated in the other. Only text and type are compared; ids, parents and order values are not.
TEST(ShippedTree, PackagesHoldTheNodesTheTemplatesCarry)
{
    const struct {
        const char *package;
        const char *tree;
    } cases[] = {{"AGGVERBALE202.XML", "PERIZIE/RELAZIONE STANDARD.XML"},
        {"AGGVERBALE301A.XML", "PERIZIE/RELAZIONE ESECUZIONE.XML"},
        {"AGGVERBALE301E.XML", "PERIZIE/RELAZIONE ESECUZIONE.XML"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        const QList<Node> package = loadTree(QString::fromLatin1(c.package));
        // Needed before first() is called, which requires a list that is not empty. A failed
        // assertion also ends the whole test, so the packages after it are not checked in that
        // run.
        ASSERT_EQ(package.size(), 1);
        EXPECT_TRUE(package.first().testo.startsWith(QLatin1String("{\\rtf1")));
        const QList<Node> tree = loadTree(QString::fromLatin1(c.tree));
        // The title is the link between the two files. Renaming the node in only one of them fails
        // here, before any text is compared.
        const Node *inTree = byTitle(tree, package.first().titolo);
        ASSERT_NE(inTree, nullptr);
        EXPECT_EQ(inTree->testo, package.first().testo);
        EXPECT_EQ(inTree->tipo, package.first().tipo);
    }
}

TEST(ShippedCoefficients, EveryCoefficientBelongsToACategory)
{
    for (const char *file : {"COEFFICIENTIFABBRICATI.CDS", "COEFFICIENTITERRENI.CDS"}) {
        SCOPED_TRACE(file);
        ClientDataSet ds;
        ds.loadFromFile(systemFile(QString::fromLatin1(file)));
        // Filled during the same pass that checks the coefficients, so a category must stand
        // before its coefficients in the file. A coefficient listed earlier fails even if its
        // category follows.
        QSet<int> categories;
        int coefficients = 0;
        for (ds.first(); !ds.eof(); ds.next()) {
            const int padre = ds.fieldByName(QStringLiteral("PADRE")).asInteger();
            EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(),
                ds.fieldByName(QStringLiteral("IDUNICO")).asInteger());
            if (padre == 0) {
                categories.insert(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger());
                // A category is only a heading and must have no value at all; a stored zero would
                // not count as null.
                EXPECT_TRUE(ds.fieldByName(QStringLiteral("COEFFICIENTE")).isNull());
                continue;
            }
            ++coefficients;
            EXPECT_TRUE(categories.contains(padre))
                << ds.fieldByName(QStringLiteral("DESCRIZIONE")).asString().toStdString();
            const double value = ds.fieldByName(QStringLiteral("COEFFICIENTE")).asFloat();
            // Both limits are exclusive, so 0.5 and 1.5 themselves are rejected.
            EXPECT_GT(value, 0.5);
            EXPECT_LT(value, 1.5);
        }
        EXPECT_GE(categories.size(), 5);
        // An average, not a rule for each category: 5 categories need at least 10 coefficients,
        // however they are spread.
        EXPECT_GE(coefficients, 2 * categories.size());
    }
}

// The paths start at the shipped folder itself, because two of these folders lie beside Sistema
// and systemFile would not reach them. isDir() is false both for a missing path and for a plain
// file of that name.
TEST(ShippedFolders, EveryFolderTheStartUpReadsExists)
{
    for (const char *folder : {"Sistema/PERIZIE", "Sistema/SCHEMISUPERFICI", "Testi", "Comune"})
        EXPECT_TRUE(QFileInfo(QDir(QStringLiteral(VALTOR_SHIPPED_DIR)).filePath(QString::fromUtf8(folder))).isDir())
            << folder;
}

} // namespace
