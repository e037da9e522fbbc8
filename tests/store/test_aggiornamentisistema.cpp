/*
 * Checks how the shared system folder is brought to its current layout. A temporary folder is
 * first filled with files that need no upgrade; a test then rewrites a few of them in an earlier
 * form, runs the upgrade once or twice and reads the files back from disk. Table-driven cases hand
 * the running fixture to two functions, one that ages files before the upgrade and one that
 * inspects them after it. Further cases feed in unusable update files, which must leave the data
 * alone, and break off a run at each write to see that the next one completes it.
 */
#include "common/configurazione.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/aggiornamentiperizia.h"
#include "store/aggiornamentisistema.h"
#include "testsupport.h"
#include "upgradetestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace upgradetest;

namespace {

// These lists are the expected end state as well as the raw material for older forms: older() cuts
// them down and sortedText() turns them into the text that a file must match. A layout change in
// the program therefore has to be repeated here.
const QList<FieldDef> professionalsFields = {{"IDUNICO", ftAutoInc}, {"COGNOME-RAGSOC", ftWideString, 60},
    {"NOME", ftWideString, 60}, {"FIRMA", ftGraphic}, {"PEC", ftWideString, 100}};
const QList<FieldDef> letterheadFields = {{"RAGIONESOCIALE", ftWideString, 100}, {"ALTRO", ftWideString, 100},
    {"FIGURA", ftGraphic}, {"PEC", ftWideString, 100}};
const QList<FieldDef> optionsFields = {{"USESKIN", ftBoolean}, {"TIPOWP", ftWideString, 1}};
const QList<FieldDef> coefficientFields = {{"IDUNICO", ftAutoInc}, {"PADRE", ftInteger}, {"ORDINE", ftInteger},
    {"DESCRIZIONE", ftWideString, 100}, {"COEFFICIENTE", ftBCD, 4}, {"SELEZIONE", ftInteger}};
const QList<FieldDef> municipalityFields = {{"AUTOINC", ftAutoInc}, {"CODICE", ftWideString, 4},
    {"COMUNE", ftWideString, 60}, {"PROVINCIA", ftWideString, 2}, {"CAP", ftWideString, 5}, {"SOPPRESSO", ftBoolean}};

// The fields of a layout without some, or with other widths.
QList<FieldDef> older(QList<FieldDef> fields, const QStringList &without, const QMap<QString, int> &widths = {})
{
    // The list is taken by value, so the shared constant it came from stays whole for the other
    // tests.
    fields.erase(
        std::remove_if(fields.begin(), fields.end(), [&](const FieldDef &f) { return without.contains(f.name); }),
        fields.end());
    // A field without an entry in widths keeps its own size. Thus older(letterheadFields, {"PEC"},
    // {{"ALTRO", 50}}) gives RAGIONESOCIALE with 100, ALTRO with 50 and FIGURA as it was.
    for (FieldDef &f : fields)
        f.size = widths.value(f.name, f.size);
    return fields;
}

// Sorting makes the comparison blind to the position of a field, so an upgrade may add a field at
// another place than a new table has it. Name, type and size must still agree.
QStringList sortedText(const QList<FieldDef> &fields)
{
    QStringList text;
    for (const FieldDef &f : fields)
        text << QStringLiteral("%1 %2 %3").arg(f.name).arg(int(f.type)).arg(f.size);
    text.sort();
    return text;
}

// The names move up by one in the upgrade: the text under cGenerale ends under cCatastale, and the
// one under cCatastale ends under cPersonale. The middle name is therefore both an old and a
// current one, and its presence alone does not tell the age of the folder.
const QString cGenerale = QStringLiteral("Attestazione di conformità.rtf");
const QString cCatastale = QStringLiteral("Attestazione di conformità catastale.rtf");
const QString cPersonale = QStringLiteral("Attestazione di conformità catastale (personale).rtf");

// A system folder of the current layout, with templates and node packages; the tests make parts of it old.
class SystemUpgradeTest : public ::testing::Test {
public:
    // Both paths point into the temporary folder before anything is written, because sys() and
    // testi() build their results from config.
    void SetUp() override
    {
        config.cSystemPath = t.filePath("system");
        config.cTestiPath = t.filePath("testi");
        QDir().mkpath(config.cTestiPath);
        writeProfessionals(professionalsFields);
        writeLetterhead(letterheadFields);
        writeTable(sys("OPZIONI.CDS"), optionsFields, {{{"USESKIN", false}, {"TIPOWP", "2"}}});
        for (const char *name : {"COEFFICIENTIFABBRICATI.CDS", "COEFFICIENTITERRENI.CDS"})
            writeCoefficients(name, coefficientFields);
        // With the marker row in place the municipalities count as already updated, so an update
        // file added by a test is removed without being applied.
        writeMunicipalities(true);
        // A node is written as id, parent id, order, kind, title and, where given, mark and text.
        // These packages hold the nodes that an upgrade can take over into a template.
        writeTree(sys("AGGVERBALE202.XML"),
            {{1, 0, 1, 2, "VERBALE DI GIURAMENTO", {}, rtf("Giuro di aver bene e fedelmente proceduto.")}});
        writeTree(sys("AGGVERBALE301A.XML"),
            {{1, 0, 1, 1, "Nomina ed accertamenti richiesti al Consulente", 3011, rtf("Nuovo testo della nomina.")}});
        writeTree(sys("AGGVERBALE301E.XML"),
            {{1, 0, 1, 1, "VERIFICA DELLA DOCUMENTAZIONE", 3015, rtf("~Documentazione completa.")}});
        // The last node is the sworn statement. A template without it receives one, as the test of
        // the oldest folder shows, so this one must have it to stay untouched.
        writeTree(sys("PERIZIE/RELAZIONE STANDARD.XML"),
            {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}, {3, 1, 3, 0, "CONCLUSIONI"},
                {4, 1, 4, 2, "VERBALE DI GIURAMENTO"}});
        writeTree(sys("PERIZIE/RELAZIONE ESECUZIONE.XML"), currentCourtTemplate());
    }

    QString sys(const QString &name) const { return QDir(config.cSystemPath).filePath(name); }
    QString testi(const QString &name) const { return QDir(config.cTestiPath).filePath(name); }

    // This tree must need no change at all, or the test of the untouched folder fails. It differs
    // from the old one in the two marks, the added node 8 at order 2, which pushes node 7 to order
    // 3, and the absence of the sworn statement.
    static QList<Node> currentCourtTemplate()
    {
        return {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"},
            {3, 2, 1, 1, "Nomina ed accertamenti richiesti al Consulente", 3011}, {4, 1, 4, 0, "QUESITO PER IL CTU"},
            {5, 1, 5, 0, "VALUTAZIONE LOTTI"}, {6, 5, 1, 1, "SOPRALLUOGHI"},
            {8, 5, 2, 1, "VERIFICA DELLA DOCUMENTAZIONE", 3015}, {7, 5, 3, 1, "STATO DI POSSESSO DEL BENE"}};
    }

    // The court template of an older release: no marks, the sworn statement, the lots before the question.
    static QList<Node> oldCourtTemplate()
    {
        // The order is the third value: the question has 5 and the lots have 4 here, while the
        // current template has 4 and 5.
        return {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"},
            {3, 2, 1, 1, "Nomina ed accertamenti richiesti al Consulente"}, {4, 1, 5, 0, "QUESITO PER IL CTU"},
            {5, 1, 4, 0, "VALUTAZIONE LOTTI"}, {6, 5, 1, 1, "SOPRALLUOGHI"}, {7, 5, 2, 1, "STATO DI POSSESSO DEL BENE"},
            {9, 1, 9, 2, "VERBALE DI GIURAMENTO"}};
    }

    // The ids 3 and 7 leave gaps on purpose: after a rebuild that numbers afresh they read 1 and
    // 2, which could not be told from kept ids if the rows started at 1. The rows set only columns
    // that the older layouts used here still have.
    void writeProfessionals(const QList<FieldDef> &fields)
    {
        writeTable(sys("PROFESSIONISTI.CDS"), fields,
            {{{"IDUNICO", 3}, {"COGNOME-RAGSOC", "Bianchi"}, {"NOME", "Anna"}},
                {{"IDUNICO", 7}, {"COGNOME-RAGSOC", "Verdi"}, {"NOME", "Luca"}}});
    }
    // The ALTRO text has 30 characters, so it fits the old width of 50 as well as the current 100
    // and must come through a widening unchanged.
    void writeLetterhead(const QList<FieldDef> &fields)
    {
        writeTable(sys("INTESTAZIONE.CDS"), fields,
            {{{"RAGIONESOCIALE", "Studio Tecnico Bianchi"}, {"ALTRO", "Iscritto all'albo dei geometri"}}});
    }
    // The second row names the first as its parent: PADRE 3 is the IDUNICO of "Livello di piano".
    // New numbers would break that link, which is why this table has to keep its ids where the
    // professionals do not.
    void writeCoefficients(const char *name, const QList<FieldDef> &fields)
    {
        writeTable(sys(name), fields,
            {{{"IDUNICO", 3}, {"PADRE", 0}, {"ORDINE", 3}, {"DESCRIZIONE", "Livello di piano"}},
                {{"IDUNICO", 7}, {"PADRE", 3}, {"ORDINE", 7}, {"DESCRIZIONE", "Piano terra"}, {"COEFFICIENTE", 0.9}}});
    }
    // SOPPRESSO is left unset in the first row and set to false in the second, so a test can tell
    // a value that was never touched from one that was written.
    void writeMunicipalities(bool withMarker)
    {
        QList<QVariantMap> rows = {
            {{"CODICE", "A001"}, {"COMUNE", "ABANO TERME"}, {"PROVINCIA", "PD"}, {"CAP", "35031"}},
            {{"CODICE", "A012"}, {"COMUNE", "ABETONE"}, {"PROVINCIA", "PT"}, {"CAP", "51021"}, {"SOPPRESSO", false}}};
        // The row with code M376 is the marker: its presence is what tells the upgrade that the
        // update has been applied before.
        if (withMarker)
            rows << QVariantMap {
                {"CODICE", "M376"}, {"COMUNE", "ABETONE CUTIGLIANO"}, {"PROVINCIA", "PT"}, {"CAP", "51024"}};
        writeTable(sys("COMUNI.CDS"), municipalityFields, rows);
    }
    void writeUpdate()
    {
        // The update has the municipality fields except the leading AUTOINC, plus the operation.
        // Its rows cover an addition, a change with empty texts, and a change for code Z999, which
        // the table does not have and which must not create a row.
        QList<FieldDef> fields = municipalityFields.mid(1);
        fields << FieldDef {"OPERAZIONE", ftWideString, 1};
        writeTable(sys(FileAggiornamentoComuni), fields,
            {{{"OPERAZIONE", "A"}, {"CODICE", "M376"}, {"COMUNE", "ABETONE CUTIGLIANO"}, {"PROVINCIA", "PT"},
                 {"CAP", "51024"}, {"SOPPRESSO", false}},
                {{"OPERAZIONE", "M"}, {"CODICE", "A012"}, {"COMUNE", "ABETONE (SOPPRESSO)"}, {"PROVINCIA", ""},
                    {"CAP", ""}, {"SOPPRESSO", true}},
                {{"OPERAZIONE", "M"}, {"CODICE", "Z999"}, {"COMUNE", "IGNOTO"}, {"SOPPRESSO", true}}});
    }

    // Every table, template and text of an older release at once.
    void makeOldestSystemFolder()
    {
        writeProfessionals(older(professionalsFields, {"FIRMA", "PEC"}));
        writeLetterhead(older(letterheadFields, {"PEC"}, {{"ALTRO", 50}}));
        writeTable(sys("OPZIONI.CDS"), older(optionsFields, {"TIPOWP"}), {{{"USESKIN", true}}});
        for (const char *name : {"COEFFICIENTIFABBRICATI.CDS", "COEFFICIENTITERRENI.CDS"})
            writeCoefficients(name, older(coefficientFields, {"SELEZIONE"}));
        // The marker is left out here, otherwise the update written next would be dropped
        // unapplied.
        writeMunicipalities(false);
        writeUpdate();
        writeTree(sys("PERIZIE/RELAZIONE STANDARD.XML"), {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "PREMESSA"}});
        // The mixed case of this name is part of the test: the template has to be found and
        // completed like the one in capitals.
        writeTree(sys("PERIZIE/Relazione terreni.xml"), {{1, 0, 1, 0, "RELAZIONE"}, {2, 1, 2, 0, "TERRENI"}});
        writeTree(sys("PERIZIE/RELAZIONE ESECUZIONE.XML"), oldCourtTemplate());
        t.write("testi/" + cGenerale, "generale");
        t.write("testi/" + cCatastale, "catastale");
    }

    void upgrade() { AggiornaTabelleSistema(config); }

    TempFolder t;
    Configurazione config;
};

TEST_F(SystemUpgradeTest, CurrentFolderIsLeftUntouched)
{
    // The files are aged first, so that a file rewritten with the very same bytes still shows up
    // through its modification time.
    ageFiles(t.path());
    const auto before = contents(t.path());
    const auto times = modificationTimes(t.path());
    upgrade();
    EXPECT_EQ(contents(t.path()), before);
    EXPECT_EQ(modificationTimes(t.path()), times);
}

TEST_F(SystemUpgradeTest, OldestFolderReachesTheCurrentLayoutAndASecondStartWritesNothing)
{
    makeOldestSystemFolder();
    upgrade();

    EXPECT_EQ(fieldText(sys("PROFESSIONISTI.CDS")), sortedText(professionalsFields));
    EXPECT_EQ(fieldText(sys("INTESTAZIONE.CDS")), sortedText(letterheadFields));
    EXPECT_EQ(fieldText(sys("OPZIONI.CDS")), sortedText(optionsFields));
    EXPECT_EQ(fieldText(sys("COEFFICIENTIFABBRICATI.CDS")), sortedText(coefficientFields));
    EXPECT_EQ(fieldText(sys("COEFFICIENTITERRENI.CDS")), sortedText(coefficientFields));
    EXPECT_FALSE(QFileInfo::exists(sys(FileAggiornamentoComuni)));
    EXPECT_TRUE(QFileInfo::exists(testi(cPersonale)));
    for (const char *tree : {"PERIZIE/RELAZIONE STANDARD.XML", "PERIZIE/Relazione terreni.xml"})
        EXPECT_EQ(byTitle(readTree(sys(tree)), "VERBALE DI GIURAMENTO").tipo, 2) << tree;
    EXPECT_TRUE(hasTitle(readTree(sys("PERIZIE/RELAZIONE ESECUZIONE.XML")), "VERIFICA DELLA DOCUMENTAZIONE"));

    // Ageing again after the first run separates its writes from those of the second, which has to
    // find nothing left to do.
    ageFiles(t.path());
    const auto once = contents(t.path());
    const auto times = modificationTimes(t.path());
    upgrade();
    EXPECT_EQ(contents(t.path()), once);
    EXPECT_EQ(modificationTimes(t.path()), times);
}

// ---------------------------------------------------------------- one upgrade at a time

struct SystemCase {
    const char *name;
    // Both functions get the fixture itself, after SetUp has built the current folder. They are
    // called from outside the class, which is why the fixture's members are public.
    std::function<void(SystemUpgradeTest &)> makeOld;
    std::function<void(SystemUpgradeTest &)> check;
};
VALTOR_PRINT_CASE_NAME(SystemCase)

class SystemStepTest : public SystemUpgradeTest, public ::testing::WithParamInterface<SystemCase> { };

TEST_P(SystemStepTest, BringsItsFilesUpToDate)
{
    GetParam().makeOld(*this);
    upgrade();
    GetParam().check(*this);
}

const SystemCase systemCases[] = {
    {"ProfessionalsGetTheSignatureAndFreshIds",
        [](SystemUpgradeTest &s) { s.writeProfessionals(older(professionalsFields, {"FIRMA"})); },
        [](SystemUpgradeTest &s) {
            const QString f = s.sys("PROFESSIONISTI.CDS");
            EXPECT_EQ(fieldText(f), sortedText(professionalsFields));
            // The rebuilt archive is numbered anew: 3 and 7 become 1 and 2, and the next id is 3.
            // The names prove that the rows kept their order.
            EXPECT_EQ(column(f, "IDUNICO"), QVariantList({1, 2}));
            EXPECT_EQ(column(f, "COGNOME-RAGSOC"), QVariantList({"Bianchi", "Verdi"}));
            ClientDataSet d;
            d.loadFromFile(f);
            EXPECT_EQ(d.autoIncValue(), 3);
        }},
    {"LetterheadOtherWidened",
        [](SystemUpgradeTest &s) {
            s.writeLetterhead(older(letterheadFields, {}, {{"ALTRO", 50}}));
        },
        [](SystemUpgradeTest &s) {
            const QString f = s.sys("INTESTAZIONE.CDS");
            EXPECT_EQ(fieldText(f), sortedText(letterheadFields));
            EXPECT_EQ(column(f, "ALTRO"), QVariantList({"Iscritto all'albo dei geometri"}));
        }},
    {"LetterheadOfAnotherWidthIsNoOlderLayout",
        [](SystemUpgradeTest &s) {
            // Only the width 50 is known as an old layout. A width of 80 is neither old nor
            // current, and the table must be left as it is.
            s.writeLetterhead(older(letterheadFields, {}, {{"ALTRO", 80}}));
        },
        [](SystemUpgradeTest &s) {
            EXPECT_EQ(fieldText(s.sys("INTESTAZIONE.CDS")), sortedText(older(letterheadFields, {}, {{"ALTRO", 80}})));
        }},
    {"OptionsGetTheWordProcessorForm",
        [](SystemUpgradeTest &s) {
            writeTable(s.sys("OPZIONI.CDS"), older(optionsFields, {"TIPOWP"}), {{{"USESKIN", true}}});
        },
        [](SystemUpgradeTest &s) {
            const QString f = s.sys("OPZIONI.CDS");
            // The new field does not stay empty in the existing row but gets "2", while USESKIN
            // keeps its value.
            EXPECT_EQ(column(f, "TIPOWP"), QVariantList({"2"}));
            EXPECT_EQ(column(f, "USESKIN"), QVariantList({true}));
        }},
    {"CoefficientsKeepTheirIds",
        [](SystemUpgradeTest &s) {
            for (const char *name : {"COEFFICIENTIFABBRICATI.CDS", "COEFFICIENTITERRENI.CDS"})
                s.writeCoefficients(name, older(coefficientFields, {"SELEZIONE"}));
        },
        [](SystemUpgradeTest &s) {
            for (const char *name : {"COEFFICIENTIFABBRICATI.CDS", "COEFFICIENTITERRENI.CDS"}) {
                const QString f = s.sys(name);
                EXPECT_EQ(fieldText(f), sortedText(coefficientFields)) << name;
                EXPECT_EQ(column(f, "IDUNICO"), QVariantList({3, 7})) << name;
                // Here the new field stays null in the old rows, and since the ids are kept the
                // next one is 7 + 1 = 8.
                EXPECT_EQ(column(f, "SELEZIONE"), QVariantList({QVariant(), QVariant()})) << name;
                ClientDataSet d;
                d.loadFromFile(f);
                EXPECT_EQ(d.autoIncValue(), 8) << name;
            }
        }},
    {"CertifiedMailInBothArchives",
        [](SystemUpgradeTest &s) {
            s.writeProfessionals(older(professionalsFields, {"PEC"}));
            s.writeLetterhead(older(letterheadFields, {"PEC"}));
        },
        [](SystemUpgradeTest &s) {
            EXPECT_EQ(fieldText(s.sys("PROFESSIONISTI.CDS")), sortedText(professionalsFields));
            EXPECT_EQ(column(s.sys("PROFESSIONISTI.CDS"), "IDUNICO"), QVariantList({1, 2}));
            EXPECT_EQ(fieldText(s.sys("INTESTAZIONE.CDS")), sortedText(letterheadFields));
        }},
};

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Steps, SystemStepTest, ::testing::ValuesIn(systemCases),
    [](const ::testing::TestParamInfo<SystemCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- base texts

struct TextsCase {
    const char *name;
    QStringList before; // cGenerale, cCatastale, cPersonale present (contents: their own names)
    QMap<QString, QString> after; // file -> the text it holds
};
VALTOR_PRINT_CASE_NAME(TextsCase)

class BaseTextsTest : public SystemUpgradeTest, public ::testing::WithParamInterface<TextsCase> { };

TEST_P(BaseTextsTest, TakeTheirCurrentNames)
{
    // Each file holds its own first name as its text, so the result shows which file went where
    // and not just which names exist.
    for (const QString &name : GetParam().before)
        t.write("testi/" + name, name.toUtf8());
    upgrade();
    QMap<QString, QString> after;
    for (const QString &name : QDir(config.cTestiPath).entryList(QDir::Files))
        after.insert(name, QString::fromUtf8(t.read("testi/" + name)));
    EXPECT_EQ(after, GetParam().after);
}

// With both old texts the cadastral one has to free its name before the general one takes it. If
// the personal name is already in use nothing is renamed, not even the general text, so no text is
// lost or half moved.
INSTANTIATE_TEST_SUITE_P(Renames, BaseTextsTest,
    ::testing::Values(
        TextsCase {"BothOldTexts", {cGenerale, cCatastale}, {{cCatastale, cGenerale}, {cPersonale, cCatastale}}},
        TextsCase {"OnlyTheGeneralText", {cGenerale}, {{cCatastale, cGenerale}}},
        TextsCase {"PersonalNameTakenLeavesEveryName", {cGenerale, cCatastale, cPersonale},
            {{cGenerale, cGenerale}, {cCatastale, cCatastale}, {cPersonale, cPersonale}}},
        TextsCase {"CurrentTextsStay", {cCatastale, cPersonale}, {{cCatastale, cCatastale}, {cPersonale, cPersonale}}}),
    [](const ::testing::TestParamInfo<TextsCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- municipalities

TEST_F(SystemUpgradeTest, MunicipalitiesUpdateIsAppliedOnceAndItsFileRemoved)
{
    writeMunicipalities(false);
    writeUpdate();
    upgrade();

    EXPECT_FALSE(QFileInfo::exists(sys(FileAggiornamentoComuni)));
    const QString f = sys("COMUNI.CDS");
    // Three rows remain: the changed one in its place, the added one at the end, and none for the
    // unknown code Z999.
    EXPECT_EQ(column(f, "COMUNE"), QVariantList({"ABANO TERME", "ABETONE (SOPPRESSO)", "ABETONE CUTIGLIANO"}));
    // Empty texts keep the old values; the suppression is always taken.
    EXPECT_EQ(column(f, "PROVINCIA"), QVariantList({"PD", "PT", "PT"}));
    EXPECT_EQ(column(f, "CAP"), QVariantList({"35031", "51021", "51024"}));
    // The first row is not in the update and stays null, the second takes true from its change and
    // the third false from its addition.
    EXPECT_EQ(column(f, "SOPPRESSO"), QVariantList({QVariant(), true, false}));
    EXPECT_EQ(column(f, "AUTOINC"), QVariantList({1, 2, 3}));

    // The same file shipped again (its deletion failed, or a later release brings it): not applied twice.
    writeUpdate();
    // The bytes are read after the update file is back but before the run. The marker row that the
    // first run added now keeps the table as it is.
    const QByteArray once = t.read("system/COMUNI.CDS");
    upgrade();
    EXPECT_EQ(t.read("system/COMUNI.CDS"), once);
    EXPECT_FALSE(QFileInfo::exists(sys(FileAggiornamentoComuni)));
}

TEST_F(SystemUpgradeTest, MunicipalitiesWithTheMarkerAreNotTouched)
{
    writeUpdate();
    const QByteArray before = t.read("system/COMUNI.CDS");
    upgrade();
    EXPECT_EQ(t.read("system/COMUNI.CDS"), before);
    EXPECT_FALSE(QFileInfo::exists(sys(FileAggiornamentoComuni)));
}

struct DamagedCase {
    const char *name;
    // Receives the full path of the update file and has to create a file there that cannot be
    // applied.
    std::function<void(const QString &file)> write;
};
VALTOR_PRINT_CASE_NAME(DamagedCase)

class DamagedUpdateTest : public SystemUpgradeTest, public ::testing::WithParamInterface<DamagedCase> { };

TEST_P(DamagedUpdateTest, LeavesTheMunicipalitiesAsTheyWere)
{
    writeMunicipalities(false);
    GetParam().write(sys(FileAggiornamentoComuni));
    const QByteArray before = t.read("system/COMUNI.CDS");
    // The error must come before the table is changed and must name the file. The update file is
    // kept too, unlike after a successful run.
    try {
        upgrade();
        FAIL() << "no error";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().startsWith("Il file di aggiornamento dei comuni")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(FileAggiornamentoComuni)) << e.message().toStdString();
    }
    EXPECT_EQ(t.read("system/COMUNI.CDS"), before);
    EXPECT_TRUE(QFileInfo::exists(sys(FileAggiornamentoComuni)));
}

INSTANTIATE_TEST_SUITE_P(Updates, DamagedUpdateTest,
    ::testing::Values(DamagedCase {"NotATable",
                          [](const QString &f) {
                              QFile file(f);
                              // An ASSERT in a lambda leaves only the lambda; the test goes on and
                              // then fails on its own checks.
                              ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                              file.write("CODICE;COMUNE\nA001;ABANO\n");
                          }},
        DamagedCase {"WithoutTheOperation",
            [](const QString &f) {
                writeTable(f, municipalityFields.mid(1), {{{"CODICE", "A012"}, {"COMUNE", "ABETONE"}}});
            }},
        DamagedCase {"CutShort",
            [](const QString &f) {
                QList<FieldDef> fields = municipalityFields.mid(1);
                fields << FieldDef {"OPERAZIONE", ftWideString, 1};
                writeTable(f, fields, {{{"OPERAZIONE", "M"}, {"CODICE", "A012"}, {"COMUNE", "ABETONE"}}});
                QFile file(f);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                // Half of a valid table: the file begins correctly, so only reading it through
                // shows the damage.
                ASSERT_TRUE(file.resize(file.size() / 2));
            }}),
    [](const ::testing::TestParamInfo<DamagedCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- interrupted starts

TEST_F(SystemUpgradeTest, AStartThatFailsAtAnyWriteIsCompletedByTheNext)
{
    makeOldestSystemFolder();
    // The copy lies inside the same temporary folder, so only the two subfolders are copied and
    // not the whole, which would include the copy itself.
    const QString original = t.filePath("original");
    copyFolder(t.path() + "/system", original + "/system");
    copyFolder(t.path() + "/testi", original + "/testi");
    const QStringList writes = expectInterruptedRunsComplete(original, t.filePath("runs"), [&](const QString &copy) {
        // Each run works on its own copy of the configuration, pointed at the folder it is given;
        // the fixture's own paths stay as they were.
        Configurazione run = config;
        run.cSystemPath = copy + "/system";
        run.cTestiPath = copy + "/testi";
        AggiornaTabelleSistema(run);
    });
    // The exact number ties the test to this folder: an added step or a file saved twice changes
    // it, and the count must then be checked by hand.
    EXPECT_EQ(writes.size(), 12);
}

} // namespace
