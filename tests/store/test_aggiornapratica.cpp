/*
 * Checks how the folder of a single document is brought to the current table layouts. The fixture
 * creates system tables and a new document; a test then takes files back to an earlier layout,
 * runs the upgrade and reads the tables again from disk. A first upgrade usually comes before the
 * ageing, because a freshly created document still gains fields from it. The later parts cover
 * upgrades broken off between two writes, which the next run must complete without converting
 * values twice, and the cost approach, whose rows come from an object that a test may supply. The
 * level table and that object are shared by all upgrades of one test.
 */
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"
#include "platform/dataset/clientdataset.h"
#include "store/aggiornapratica.h"
#include "store/creatabelle.h"
#include "store/ricostruzionetabella.h"
#include "store/righecostapproach.h"
#include "store/tablelayout.h"
#include "testsupport.h"
#include "upgradetestsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <functional>
#include <gtest/gtest.h>

// Readable lists of values in failure messages.
static void PrintTo(const QVariantList &l, std::ostream *os)
{
    *os << '{';
    // The function stands outside the unnamed namespace because googletest finds it by
    // argument-dependent lookup, which for a QList of QVariant searches the global namespace. A
    // null prints as the bare word null and so differs from an empty text, which prints as two
    // quotes.
    for (const QVariant &v : l)
        *os << (v.isNull() ? std::string("null") : '"' + v.toString().toStdString() + '"') << ' ';
    *os << '}';
}

namespace {

QString file(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

// Each call reads the file anew, so a check sees what the upgrade saved and not a state left in
// memory.
std::unique_ptr<ClientDataSet> load(const QString &folder, const QString &name)
{
    auto d = std::make_unique<ClientDataSet>();
    d->loadFromFile(file(folder, name));
    return d;
}

// Every file of a folder with its content.
QMap<QString, QByteArray> contents(const QString &folder)
{
    // The map is ordered by name, so two results compare without regard to the order in which the
    // folder lists its files. Subfolders are not entered.
    QMap<QString, QByteArray> result;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile f(file(folder, name));
        f.open(QIODevice::ReadOnly);
        result.insert(name, f.readAll());
    }
    return result;
}

// Gives the fields in stored order, in the same form as layoutText(), so that the two lists can be
// compared directly or, through sorted(), without regard to position.
QStringList fieldText(const ClientDataSet &d)
{
    QStringList fields;
    for (int i = 0; i < d.fieldCount(); ++i)
        fields
            << QStringLiteral("%1 %2 %3").arg(d.field(i).name()).arg(int(d.field(i).dataType())).arg(d.field(i).size());
    return fields;
}

QStringList layoutText(const TableLayout &layout)
{
    QStringList fields;
    for (const FieldLayout &f : layout.fieldsOf(TableLayout::Form::Loaded))
        fields << QStringLiteral("%1 %2 %3").arg(QLatin1String(f.name)).arg(int(f.type)).arg(f.size);
    return fields;
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// An old layout of a table: the current file with fields removed, widths or types changed; its rows are kept
// (ids included) and addRows appends more.
struct OldLayout {
    // An old layout is given by position: first the fields to drop, then new widths, then new
    // types. {{}, {{"PIANO", 10}}} drops nothing and only narrows PIANO.
    QStringList without = {};
    QList<std::pair<QString, int>> widths = {};
    QList<std::pair<QString, FieldType>> types = {};
};

// Starts from the file as it is on disk, so several calls for one table add up: after one call has
// dropped VEDIVOCE, a second that narrows TRASCRITTONUM leaves both changes in place. The file
// must already exist.
void writeOldLayout(const QString &folder, const QString &name, const OldLayout &old,
    const std::function<void(ClientDataSet &)> &addRows = {})
{
    auto current = load(folder, name);
    QList<FieldDef> defs;
    for (FieldDef def : current->fieldDefs()) {
        if (old.without.contains(def.name))
            continue;
        // A name that the table does not have is passed over without any message, here as well as
        // in the list of dropped fields. A misspelt name therefore leaves the layout current, and
        // the test no longer exercises its step.
        for (const auto &[field, width] : old.widths) {
            if (field == def.name)
                def.size = width;
        }
        for (const auto &[field, type] : old.types) {
            if (field == def.name)
                def.type = type;
        }
        defs << def;
    }
    ClientDataSet d;
    d.setFieldDefs(defs);
    d.createDataSet();
    for (current->first(); !current->eof(); current->next()) {
        // The id is set by hand after the other fields and before the row is posted, so that a
        // copied row keeps its number instead of drawing a new one.
        CopiaCampiRecord(*current, d, true, false);
        if (Field *id = d.findField("IDUNICO"); id && id->dataType() == ftAutoInc)
            id->setValue(current->fieldByName("IDUNICO").value());
        d.post();
    }
    // Added rows follow the copied ones and go into the old layout, so they can only use fields
    // that it still has.
    if (addRows)
        addRows(d);
    d.saveToFile(file(folder, name), PacketFormat::XmlUtf8);
}

// The callback gets the whole open table and may edit existing rows too; several cases use it to
// change the single row of DATI.XML or of the print settings.
void appendRows(const QString &folder, const QString &name, const std::function<void(ClientDataSet &)> &addRows)
{
    auto d = load(folder, name);
    addRows(*d);
    d->saveToFile(file(folder, name), PacketFormat::XmlUtf8);
}

// Only the named fields are set. An IDUNICO given here becomes the row's id, which lets a test
// choose gaps and repeated numbers.
void addRow(ClientDataSet &d, const QList<std::pair<const char *, QVariant>> &values)
{
    d.append();
    for (const auto &[field, value] : values)
        d.fieldByName(field).setValue(value);
    d.post();
}

// A column of a table in stored order.
QVariantList column(const QString &folder, const QString &name, const char *field)
{
    // Nulls are kept as null variants, so a list can state that a field was left empty.
    QVariantList values;
    auto d = load(folder, name);
    for (d->first(); !d->eof(); d->next())
        values << d->fieldByName(field).value();
    return values;
}

// A system folder with a professionals archive and a level table; a working folder with a new document.
class UpgradeTest : public ::testing::Test {
protected:
    // The system tables come first, since the document is created with a configuration that points
    // to their folder.
    void SetUp() override
    {
        config.cSystemPath = t.filePath("system");
        folder = t.filePath("work");
        QDir().mkpath(folder);
        QDir().mkpath(config.cSystemPath);
        writeSystemTables();
        CreaTabelleDocumento(folder, 0, config);
    }

    void writeSystemTables()
    {
        // The archive takes its fields from the document's own PROFESSIONISTA layout behind an id,
        // so it follows that layout when it changes.
        ClientDataSet archive;
        archive.addField("IDUNICO", ftAutoInc);
        for (const FieldLayout &f : layoutOf(DocTable::PROFESSIONISTA).fields)
            archive.addField(f.name, f.type, f.size);
        archive.createDataSet();
        archive.saveToFile(t.filePath("system/PROFESSIONISTI.CDS"), PacketFormat::Binary);

        ClientDataSet levels;
        levels.addField("IDUNICO", ftAutoInc);
        levels.addField("TIPO", ftInteger);
        levels.addField("ORDINE", ftInteger);
        levels.addField("DESCRIZIONE", ftWideString, 50);
        levels.addField("VALORE", ftBCD, 2);
        levels.createDataSet();
        // ids 1.. : floor levels 0, 1, 2.5; maintenance 1, 3; view 2; orientation 4
        for (const auto &[kind, value] :
            std::initializer_list<std::pair<int, double>> {{1, 0}, {1, 1}, {1, 2.5}, {2, 1}, {2, 3}, {3, 2}, {4, 4}}) {
            addRow(levels, {{"TIPO", kind}, {"VALORE", value}, {"DESCRIZIONE", QStringLiteral("livello")}});
        }
        levels.saveToFile(t.filePath("system/VALORICARATTERISTICHE.CDS"), PacketFormat::Binary);
    }

    void upgrade(const QString &where = {})
    {
        // The surroundings are put together anew for each run from the fixture's members. A test
        // can therefore set costRows between two upgrades, and a level table opened by one run is
        // still open in the next.
        AmbienteAggiornamento ambiente {config, levels, costRows};
        AggiornaPratica(where.isEmpty() ? folder : where, ambiente);
    }

    // Every document table of the folder holds the current layout (in any order).
    void expectCurrentLayouts(const QString &where) const
    {
        // Goes through all document tables and not just those a test has aged, so damage done to a
        // neighbouring table shows up too. The trace names the table in the failure message.
        for (const TableLayout &layout : documentLayouts()) {
            SCOPED_TRACE(layout.name);
            auto d = load(where, layout.fileName);
            EXPECT_EQ(sorted(fieldText(*d)), sorted(layoutText(layout)));
        }
    }

    // A document of the oldest layout: every step finds its change missing.
    void makeOldestDocument()
    {
        // The document is brought up to date before it is aged, because fields can only be
        // dropped, and rows only be added, in files that have them.
        upgrade();
        // One row for each of the kinds 1 to 5, which step 2 renumbers; a second renumbering in a
        // later run would be visible in them.
        appendRows(folder, "IPOCATASTALE.XML", [](ClientDataSet &d) {
            for (int kind = 1; kind <= 5; ++kind)
                addRow(d, {{"IDIMMOBILE", 1}, {"TIPO", kind}});
        });
        writeOldLayout(folder, "PROFESSIONISTA.XML", {{"FIRMA", "PEC"}});
        writeOldLayout(folder, "IMMOBILI.XML",
            {{"NOTEURBANISTICA", "VALOREUNISINGOLAPARTICELLA", "IMPORTOADEGUAMENTI", "IMPORTOMIGLIORAMENTI",
                 "TIPOCALCOLOSUP", "MATRIX1", "MATRIX2", "ATTESTAZIONEURBANISTICA", "TIPOCALCOLOLIB1", "ETICHETTALIB1",
                 "NONINSERIREVALORIOMI", "REDDITOLORDOANNUALE", "COEFFCOSTOCOSTRUZIONE", "CA_SPESETECNICHE",
                 "CA_TIPOCALCOLO", "MODALITAVERIFICAMCA", "TIPOLOGIAIMMOBILE", "IDLOTTO", "INPUTPERC", "DEFAULTFOGLIO",
                 "CA_PERCUTILE4AREA", "CALCOLOSAGGIO", "TIPODETRAZIONESUPEXT", "TIPOCALCOLOSER"},
                {{"PIANO", 10}}},
            [](ClientDataSet &d) {
                // The ids 1, 4 and 9 have gaps, so that a rebuild which counts afresh would be
                // noticed. "terra" fits the narrowed PIANO of 10 characters.
                addRow(d, {{"IDUNICO", 1}, {"ORDINE", 1}, {"PIANO", "terra"}, {"NOTEIPOCATASTALI1", "mappa"}});
                addRow(d, {{"IDUNICO", 4}, {"ORDINE", 2}, {"SAGGIOCAPITALIZZAZIONE", 3.5}});
                addRow(d, {{"IDUNICO", 9}, {"ORDINE", 3}});
            });
        writeOldLayout(folder, "IMPOSTAZIONISTAMPA.XML",
            {{"STAMPAFIRMA", "DETTAGLIODOCFOTO", "TITOLOSTAMPA", "STAMPAFORMULESUP", "STAMPAIDALLEGATO",
                "STAMPAIDALLEGATOEVERYPAGE", "STAMPAFIRMAALLEGATI", "STAMPADIVERGENZA", "STAMPAVALORECAT",
                "STAMPAVALOREOMI", "STAMPAVALOREVAM", "STAMPADATICONPRIVACY"}});
        writeOldLayout(
            folder, "SOGGETTI.XML", {{"TIPOSOGGETTOESECUZIONE"}, {{"COGNOME-RAGSOC", 60}}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 2}, {"COGNOME-RAGSOC", "Rossi"}});
            });
        writeOldLayout(folder, "DATI.XML",
            {{"SAGGIOVARIAZIONESEMESTRALE", "FINALITA", "DATAVALOREMERCATO", "DIVIETOTRATTAMENTODATI",
                "CONFORMEUNI11612", "CONFORMEUNI11612DESC", "CALCOLAVALORIOMI"}});
        writeOldLayout(folder, "DATICATASTALI.XML",
            {{"VALORESTIMATOUNITERRENO", "CATEGORIAPEROMI", "CATEGORIADIVERSAPEROMI", "VAMVALORE",
                 "VALORESTIMATOTOTTERRENO", "CALVALORECATASTALE"},
                {{"DIRITTO", 25}}});
        writeOldLayout(folder, "VALORIMEDI.XML", {{}, {{"DESCRIZIONE", 50}}});
        for (const char *name :
            {"IPOCATASTALE.XML", "URBANISTICA.XML", "ATTI.XML", "CERTIFICAZIONI.XML", "ALTRO.XML", "SOPRALLUOGHI.XML"})
            writeOldLayout(folder, name, {{"VEDIVOCE"}});
        // The next three calls age files that the loop above has already rewritten, so these
        // tables lack VEDIVOCE as well as what is named here.
        writeOldLayout(folder, "ATTI.XML", {{}, {{"TRASCRITTONUM", 10}}});
        writeOldLayout(folder, "CERTIFICAZIONI.XML", {{"CLASSEENERGETICA", "EPGLNREN"}});
        writeOldLayout(folder, "URBANISTICA.XML", {{"INTESTATARIO", "PROGETTISTA", "ESECUTORE"}});
        // The tables that old documents did not have are deleted last, after every call that needs
        // a file to read.
        for (const char *name :
            {"MCA.XML", "ADEGUAMENTI.XML", "MIGLIORAMENTI.XML", "SPESESAGGI.XML", "COSTAPPROACH.XML", "SALELENCO.XML",
                "SALVOCI.XML", "STATOPOSSESSO.XML", "FORMALITA.XML", "GIUDIZICONFORMITA.XML",
                "ONERIREGOLARIZZAZIONE.XML", "SPESE.XML", "LOTTI.XML", "VALORICARATTERISTICHE.CDS"})
            QFile::remove(file(folder, name));
    }

    TempFolder t;
    Configurazione config;
    QString folder;
    // Shared by all upgrades of a test and closed at first; step 11 opens it and leaves it open.
    ClientDataSet levels;
    // Not owned by the fixture. While it is null the upgrade builds no cost rows; a test that
    // wants them points it to an object that must outlive the runs.
    RigheCostApproach *costRows = nullptr;
};

TEST_F(UpgradeTest, NewDocumentGetsOnlyTheFieldsThatExistThroughTheUpgrades)
{
    const QMap<QString, QByteArray> before = contents(folder);
    upgrade();
    const QMap<QString, QByteArray> after = contents(folder);

    // Stops here if a file was added or removed, since the loop below looks up the same names in
    // both maps.
    ASSERT_EQ(after.keys(), before.keys());
    QStringList changed;
    for (const QString &name : after.keys()) {
        if (after[name] != before[name])
            changed << name;
    }
    EXPECT_EQ(changed, QStringList({"IMMOBILI.XML", "IMPOSTAZIONISTAMPA.XML"}));

    // The fields are compared unsorted here: in a new document even their order must match the
    // layout, while an upgraded one is only held to the same set.
    for (const DocTable table : {DocTable::IMMOBILI, DocTable::IMPOSTAZIONISTAMPA}) {
        const TableLayout &layout = layoutOf(table);
        auto d = load(folder, layout.fileName);
        EXPECT_EQ(fieldText(*d), layoutText(layout)) << layout.name;
    }
    auto settings = load(folder, "IMPOSTAZIONISTAMPA.XML");
    for (const char *flag : {"STAMPAFORMULESUP", "STAMPAVALORECAT", "STAMPAVALOREOMI", "STAMPAVALOREVAM"})
        EXPECT_TRUE(settings->fieldByName(flag).asBoolean()) << flag;
}

TEST_F(UpgradeTest, UpToDateFolderIsLeftUntouched)
{
    // A property row is added so that steps which convert rows would have something to change if
    // they ran by mistake.
    appendRows(folder, "IMMOBILI.XML", [](ClientDataSet &d) { addRow(d, {{"ORDINE", 1}}); });
    upgrade();
    // Three days back is far enough for any rewrite to show, even one with identical bytes.
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile f(file(folder, name));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(past, QFileDevice::FileModificationTime));
    }
    const QMap<QString, QByteArray> before = contents(folder);

    upgrade();

    EXPECT_EQ(contents(folder), before);
    // Compared in whole seconds, so that a file system which rounds off fractions of a second does
    // not cause a failure.
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(file(folder, name)).lastModified().toSecsSinceEpoch(), past.toSecsSinceEpoch())
            << name.toStdString();
}

TEST_F(UpgradeTest, OldestDocumentReachesTheCurrentLayoutAndASecondRunChangesNothing)
{
    makeOldestDocument();
    upgrade();
    expectCurrentLayouts(folder);
    const QMap<QString, QByteArray> once = contents(folder);
    upgrade();
    EXPECT_EQ(contents(folder), once);
    // No .AGG file may be left behind beside the two tables once the upgrade has finished.
    EXPECT_FALSE(QFileInfo::exists(file(folder, "SOGGETTI.XML.AGG")));
    EXPECT_FALSE(QFileInfo::exists(file(folder, "IPOCATASTALE.XML.AGG")));
}

TEST_F(UpgradeTest, IdsSurviveEveryRebuildAndTheNextRowContinuesAfterThem)
{
    makeOldestDocument();
    upgrade();
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "IDUNICO"), QVariantList({1, 4, 9}));
    EXPECT_EQ(column(folder, "SOGGETTI.XML", "IDUNICO"), QVariantList({2}));

    auto properties = load(folder, "IMMOBILI.XML");
    // The highest kept id is 9, so the counter must stand at 10. A rebuild that kept the ids but
    // not the counter could hand out a number already in use.
    EXPECT_EQ(properties->autoIncValue(), 10);
    properties->append();
    properties->post();
    EXPECT_EQ(properties->fieldByName("IDUNICO").asInteger(), 10);
    // No trace of rows that never were.
    EXPECT_EQ(properties->recordCount(), 4);
}

TEST_F(UpgradeTest, RowsWithoutOrWithARepeatedIdGetNewIdsAboveTheHighest)
{
    upgrade();
    // Dropping INPUTPERC is what makes the upgrade rebuild the table; without it the faulty ids
    // would not be looked at here.
    writeOldLayout(folder, "IMMOBILI.XML", {{"INPUTPERC"}}, [](ClientDataSet &d) {
        addRow(d, {{"IDUNICO", 7}, {"ORDINE", 1}});
        addRow(d, {{"IDUNICO", 3}, {"ORDINE", 2}});
        addRow(d, {{"IDUNICO", 5}, {"ORDINE", 3}});
        addRow(d, {{"IDUNICO", 7}, {"ORDINE", 4}});
    });
    // A row whose id was lost in an edit elsewhere.
    appendRows(folder, "IMMOBILI.XML", [](ClientDataSet &d) {
        // Record numbers start at 1, so this is the row with ORDINE 3 and id 5. The ids before the
        // upgrade are then 7, 3, none and 7.
        d.setRecNo(3);
        d.edit();
        d.fieldByName("IDUNICO").clear();
        d.post();
    });
    upgrade();
    // A row out of ascending order keeps its own id: references to it stay valid.
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "IDUNICO"), QVariantList({7, 3, 8, 9}));
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "ORDINE"), QVariantList({1, 2, 3, 4}));
    EXPECT_EQ(load(folder, "IMMOBILI.XML")->autoIncValue(), 10);
}

// ---------------------------------------------------------------- one step at a time

struct StepCase {
    const char *name;
    // Gets a folder that is fully up to date and ages only what its step looks for; check then
    // reads the same folder after the upgrade.
    std::function<void(const QString &folder)> makeOld;
    std::function<void(const QString &folder)> check;
};
VALTOR_PRINT_CASE_NAME(StepCase)

class UpgradeStepTest : public UpgradeTest, public ::testing::WithParamInterface<StepCase> { };

TEST_P(UpgradeStepTest, BringsItsTablesToTheCurrentLayout)
{
    // The first run turns the new document into a current one, so that after makeOld the second
    // run meets only the changes of this case.
    upgrade();
    GetParam().makeOld(folder);
    upgrade();
    expectCurrentLayouts(folder);
    GetParam().check(folder);
}

// An empty table gives a null variant, so a failed expectation is reported as a difference instead
// of reading past the end of the list.
QVariant first(const QString &folder, const QString &name, const char *field)
{
    const QVariantList values = column(folder, name, field);
    return values.isEmpty() ? QVariant() : values.first();
}

const StepCase stepCases[] = {
    {"Step1SignatureWidthAndTitles",
        [](const QString &f) {
            // The missing FIRMA is the sign by which step 1 knows an old document. If it were
            // present the step would end at once and PIANO would stay at 10, as a test further
            // down shows.
            writeOldLayout(f, "PROFESSIONISTA.XML", {{"FIRMA"}});
            writeOldLayout(f, "IMMOBILI.XML", {{}, {{"PIANO", 10}}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 5}, {"PIANO", "primo"}});
            });
            writeOldLayout(f, "IMPOSTAZIONISTAMPA.XML", {{"STAMPAFIRMA"}});
            // This width makes step 2 run as well, which is why PIANO is expected at 60 below and
            // not at 20.
            writeOldLayout(f, "SOGGETTI.XML", {{}, {{"COGNOME-RAGSOC", 60}}});
        },
        [](const QString &f) {
            // Widened to 20 by step 1, then to 60 by step 2.
            EXPECT_EQ(load(f, "IMMOBILI.XML")->fieldByName("PIANO").size(), 60);
            EXPECT_EQ(first(f, "IMMOBILI.XML", "PIANO"), QVariant("primo"));
            EXPECT_EQ(first(f, "IMPOSTAZIONISTAMPA.XML", "STAMPAFIRMA"), QVariant(true));
            // The placeholders between dollar signs are stored as they are; the upgrade does not
            // fill them in.
            EXPECT_EQ(first(f, "IMPOSTAZIONISTAMPA.XML", "TITOLO1"), QVariant("$TIPOSTIMA$"));
            EXPECT_EQ(first(f, "IMPOSTAZIONISTAMPA.XML", "SOTTOTITOLO1"),
                QVariant("del più probabile valore di mercato $IMMOBILEUBICATO$$TESTOACAPO$$COMUNIIMMOBILI$"));
            EXPECT_EQ(first(f, "IMPOSTAZIONISTAMPA.XML", "TITOLO3"), QVariant("$NOMICOMMITTENTI$"));
        }},
    {"Step2KindsNotesAndRounding",
        [](const QString &f) {
            writeOldLayout(f, "SOGGETTI.XML", {{}, {{"COGNOME-RAGSOC", 60}}});
            // The rounding choice is set in the print settings, where step 2 must find it and
            // carry it over to the property, whose own two fields are dropped below.
            appendRows(f, "IMPOSTAZIONISTAMPA.XML", [](ClientDataSet &d) {
                d.first();
                d.edit();
                d.fieldByName("VALORESTIMATOROUNDED").setAsBoolean(true);
                d.fieldByName("ROUNDMETODO").setAsString("1000");
                d.post();
            });
            writeOldLayout(
                f, "IMMOBILI.XML", {{"VALORESTIMATOROUNDED", "ROUNDMETODO"}, {{"PIANO", 20}}}, [](ClientDataSet &d) {
                    // Each note carries its number in its text, so that its way into another field
                    // can be followed.
                    addRow(d,
                        {{"IDUNICO", 3}, {"NOTEIPOCATASTALI1", "n1"}, {"NOTEIPOCATASTALI2", "n2"},
                            {"NOTEIPOCATASTALI3", "n3"}, {"NOTEIPOCATASTALI4", "n4"}, {"NOTEIPOCATASTALI5", "n5"}});
                });
            appendRows(f, "IPOCATASTALE.XML", [](ClientDataSet &d) {
                for (int kind : {1, 2, 3, 4, 5, 7})
                    addRow(d, {{"IDIMMOBILE", 3}, {"TIPO", kind}});
            });
        },
        [](const QString &f) {
            // Kind 1 becomes 3, 3 becomes 5 and 5 becomes 1, while 2 and 4 stay. Kind 7 lies
            // outside the renumbered range and is kept.
            EXPECT_EQ(column(f, "IPOCATASTALE.XML", "TIPO"), QVariantList({3, 2, 5, 4, 1, 7}));
            auto p = load(f, "IMMOBILI.XML");
            EXPECT_EQ(p->fieldByName("PIANO").size(), 60);
            QStringList notes;
            for (int i = 1; i <= 5; ++i)
                notes << p->fieldByName(QStringLiteral("NOTEIPOCATASTALI%1").arg(i)).asString();
            // The notes are numbered by kind and must move with it: n1 goes to field 3, n3 to
            // field 5 and n5 to field 1. If only one side were renumbered, a note would stand
            // under the wrong kind.
            EXPECT_EQ(notes, QStringList({"n5", "n2", "n1", "n4", "n3"}));
            EXPECT_TRUE(p->fieldByName("VALORESTIMATOROUNDED").asBoolean());
            EXPECT_EQ(p->fieldByName("ROUNDMETODO").asString(), "1000");
            EXPECT_EQ(load(f, "SOGGETTI.XML")->fieldByName("COGNOME-RAGSOC").size(), 100);
        }},
    {"Step4MethodsAndComparisonTable",
        [](const QString &f) {
            // The absence of MCA.XML is what starts step 4; with the file present, the field
            // dropped from DATI.XML would not come back.
            QFile::remove(file(f, "MCA.XML"));
            writeOldLayout(f, "DATI.XML", {{"SAGGIOVARIAZIONESEMESTRALE"}});
            appendRows(f, "DATI.XML", [](ClientDataSet &d) {
                d.first();
                d.edit();
                d.fieldByName("METODOLOGIA").setAsInteger(7);
                d.post();
            });
            writeOldLayout(f, "IMMOBILI.XML",
                {{"TIPOLOGIAIMMOBILEMCA", "TIPOCALCOLOPIANO", "TIPOCALCOLOMAN", "TIPOCALCOLOORI", "TIPOCALCOLOAFF",
                    "TIPOCALCOLOPAN"}},
                [](ClientDataSet &d) {
                    addRow(d, {{"IDUNICO", 1}});
                });
        },
        [](const QString &f) {
            EXPECT_TRUE(QFileInfo::exists(file(f, "MCA.XML")));
            // The methods are a sum of powers of two. 1 stays, 2 becomes 4 and 4 becomes 8, so 7 =
            // 1 + 2 + 4 turns into 1 + 4 + 8 = 13.
            EXPECT_EQ(first(f, "DATI.XML", "METODOLOGIA"), QVariant(13));
            QStringList kinds;
            for (const char *field : {"TIPOLOGIAIMMOBILEMCA", "TIPOCALCOLOPIANO", "TIPOCALCOLOMAN", "TIPOCALCOLOORI",
                     "TIPOCALCOLOAFF", "TIPOCALCOLOPAN"})
                kinds << first(f, "IMMOBILI.XML", field).toString();
            EXPECT_EQ(kinds, QStringList({"1", "1", "4", "2", "2", "0"}));
        }},
    {"Step11OrderAndLevels",
        [](const QString &f) {
            writeOldLayout(f, "MCA.XML",
                {{"ORDINE", "INDICEINCLUSI", "DESCRIZIONEESTESA", "VALOREIMMOBILESISTEMASTIMA", "CALCOLORMPIANO",
                     "CALCOLORMMANUTENZIONE", "CALCOLORMORIENTAMENTO", "CALCOLORMAFFACCI", "CALCOLORMPANORAMA"},
                    {{"STATOMANUTENZIONE", 2}, {"ORIENTAMENTO", 2}, {"AFFACCI", 2}, {"PANORAMA", 2}}},
                [](ClientDataSet &d) {
                    // The level columns of an old row hold the typed value as text. Step 11 has to
                    // replace it with the id of the level row of that kind and value.
                    addRow(d,
                        {{"IDUNICO", 1}, {"IDIMMOBILE", 1}, {"SUBJECT", 0}, {"LIVELLODIPIANO", "2,5"},
                            {"STATOMANUTENZIONE", "3"}});
                    addRow(d,
                        {{"IDUNICO", 2}, {"IDIMMOBILE", 1}, {"SUBJECT", 1}, {"LIVELLODIPIANO", " -x1"},
                            {"PANORAMA", "2"}});
                    addRow(d,
                        {{"IDUNICO", 3}, {"IDIMMOBILE", 1}, {"SUBJECT", 0}, {"LIVELLODIPIANO", "7"},
                            {"ORIENTAMENTO", "4"}});
                    // This row belongs to another property and has no floor text, which covers
                    // both the restart of the numbering and the reading of an empty floor.
                    addRow(d, {{"IDUNICO", 4}, {"IDIMMOBILE", 2}, {"SUBJECT", 0}, {"STATOMANUTENZIONE", "1,9"}});
                });
        },
        [](const QString &f) {
            // The order counts the comparables within each property: 1 and 2 for property 1, and 1
            // again for property 2. The row with SUBJECT 1 is not counted and gets 99999, so it
            // sorts last.
            EXPECT_EQ(column(f, "MCA.XML", "ORDINE"), QVariantList({1, 99999, 2, 1}));
            // Level rows: 1 (floor 0), 2 (floor 1), 3 (floor 2.5), 4 (maintenance 1), 5 (maintenance 3), 6 (view 2),
            // 7 (orientation 4). " -x1" reads -1 and 7 has no level: the texts stay; no text reads as floor 0.
            EXPECT_EQ(column(f, "MCA.XML", "LIVELLODIPIANO"), QVariantList({"3", " -x1", "7", "1"}));
            // "3" finds the maintenance row with id 5, and "1,9" ends at the row with value 1, id
            // 4. Unlike the floor, an empty text stays null here.
            EXPECT_EQ(column(f, "MCA.XML", "STATOMANUTENZIONE"), QVariantList({"5", QVariant(), QVariant(), "4"}));
            EXPECT_EQ(column(f, "MCA.XML", "PANORAMA"), QVariantList({QVariant(), "6", QVariant(), QVariant()}));
            EXPECT_EQ(column(f, "MCA.XML", "ORIENTAMENTO"), QVariantList({QVariant(), QVariant(), "7", QVariant()}));
        }},
    {"Step12SurfaceFormula",
        [](const QString &f) {
            writeOldLayout(f, "MCA.XML", {{"FORMULASUPERFICIE", "ALLEGATI"}}, [](ClientDataSet &d) {
                addRow(d, {{"IDIMMOBILE", 1}, {"SUPERFICIE", 85.5}});
                addRow(d, {{"IDIMMOBILE", 1}});
            });
        },
        [](const QString &f) {
            // The formula is built from the old surface: a tab, the number, a tab and 100. 85.5 is
            // written with a decimal comma, and a row without a surface gets 0.
            EXPECT_EQ(column(f, "MCA.XML", "FORMULASUPERFICIE"), QVariantList({"\t85,5\t100", "\t0\t100"}));
        }},
    {"Step13And27FreeCharacteristicLabels",
        [](const QString &f) {
            QStringList without {"DEFAULTFOGLIO", "DEFAULTCOLONNA", "DEFAULTRIGA", "ORDINECALCOLOPIANO",
                "ORDINECALCOLOMAN", "ORDINECALCOLOORI", "ORDINECALCOLOAFF", "ORDINECALCOLOPAN"};
            // The free characteristics are numbered 1 to 5 and have three fields each, all of
            // which are dropped.
            for (int i = 1; i <= 5; ++i) {
                without << QStringLiteral("TIPOCALCOLOLIB%1").arg(i) << QStringLiteral("ETICHETTALIB%1").arg(i)
                        << QStringLiteral("ORDINECALCOLOLIB%1").arg(i);
            }
            writeOldLayout(f, "IMMOBILI.XML", {without}, [](ClientDataSet &d) { addRow(d, {{"IDUNICO", 2}}); });
        },
        [](const QString &f) {
            EXPECT_EQ(first(f, "IMMOBILI.XML", "ETICHETTALIB3"), QVariant("Caratteristica libera 3"));
            EXPECT_EQ(first(f, "IMMOBILI.XML", "TIPOCALCOLOLIB5"), QVariant("0"));
            // Ten order fields were dropped, five for the named characteristics and five for the
            // free ones; the last free one gets 10.
            EXPECT_EQ(first(f, "IMMOBILI.XML", "ORDINECALCOLOLIB5"), QVariant(10));
            EXPECT_EQ(first(f, "IMMOBILI.XML", "DEFAULTCOLONNA"), QVariant(2));
        }},
    {"Step27LabelWithoutColonUnchanged",
        [](const QString &f) {
            // DEFAULTFOGLIO must be absent for step 27 to run. One label ends in a colon, which
            // the step cuts off, and the other has none and must not lose its last letter.
            writeOldLayout(f, "IMMOBILI.XML", {{"DEFAULTFOGLIO"}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 2}, {"ETICHETTALIB1", "Giardino:"}, {"ETICHETTALIB2", "Box auto"}});
            });
            writeOldLayout(f, "ATTI.XML", {{}, {{"TRASCRITTONUM", 10}}});
            writeOldLayout(f, "FORMALITA.XML", {{}, {{"TRASCRITTONUM", 10}}});
        },
        [](const QString &f) {
            EXPECT_EQ(first(f, "IMMOBILI.XML", "ETICHETTALIB1"), QVariant("Giardino"));
            EXPECT_EQ(first(f, "IMMOBILI.XML", "ETICHETTALIB2"), QVariant("Box auto"));
        }},
    {"Step16And17Rights",
        [](const QString &f) {
            writeOldLayout(f, "DATICATASTALI.XML", {{"CALVALORECATASTALE"}, {{"DIRITTO", 25}}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 1}, {"DIRITTO", "Proprietà"}});
            });
            writeOldLayout(f, "VALORIMEDI.XML", {{}, {{"DESCRIZIONE", 50}}});
        },
        [](const QString &f) {
            // The new flag is set to true in a row that existed before and not left empty, and the
            // right survives the widening of its column.
            EXPECT_EQ(first(f, "DATICATASTALI.XML", "CALVALORECATASTALE"), QVariant(true));
            EXPECT_EQ(first(f, "DATICATASTALI.XML", "DIRITTO"), QVariant("Proprietà"));
        }},
    {"Step23FreeValuesBecomeDecimals",
        [](const QString &f) {
            OldLayout old {{"PREZZOOFFERTA"}};
            // Both groups of five fields go back to whole numbers, so the upgrade has to change
            // the type of a column that holds a value, not just add one.
            for (int i = 1; i <= 5; ++i) {
                old.types << std::pair(QStringLiteral("VALORELIBERO%1").arg(i), ftInteger)
                          << std::pair(QStringLiteral("DIFFERENZIALELIBERO%1").arg(i), ftInteger);
            }
            writeOldLayout(f, "MCA.XML", old, [](ClientDataSet &d) { addRow(d, {{"VALORELIBERO2", 3}}); });
        },
        [](const QString &f) { EXPECT_EQ(first(f, "MCA.XML", "VALORELIBERO2").toDouble(), 3.0); }},
    {"Step24CourtTablesAndFirstLot",
        [](const QString &f) {
            // LOTTI.XML goes too, so the step has to create the first lot and not only the other
            // tables.
            for (const char *name : {"STATOPOSSESSO.XML", "FORMALITA.XML", "GIUDIZICONFORMITA.XML",
                     "ONERIREGOLARIZZAZIONE.XML", "SPESE.XML", "LOTTI.XML"})
                QFile::remove(file(f, name));
            writeOldLayout(
                f, "IMMOBILI.XML", {{"TIPOLOGIAIMMOBILE", "IDLOTTO", "TIPOCALCOLOSUPSEC1"}}, [](ClientDataSet &d) {
                    addRow(d, {{"IDUNICO", 1}});
                    addRow(d, {{"IDUNICO", 2}});
                });
        },
        [](const QString &f) {
            EXPECT_EQ(column(f, "LOTTI.XML", "DESCRIZIONE"), QVariantList({"Lotto 1"}));
            EXPECT_EQ(column(f, "LOTTI.XML", "IDUNICO"), QVariantList({1}));
            EXPECT_EQ(column(f, "LOTTI.XML", "ORDINE"), QVariantList({1}));
            // Both properties are attached to the new lot with id 1; without that they would
            // belong to no lot.
            EXPECT_EQ(column(f, "IMMOBILI.XML", "IDLOTTO"), QVariantList({1, 1}));
            EXPECT_EQ(column(f, "IMMOBILI.XML", "TIPOCALCOLOSUPSEC1"), QVariantList({"0", "0"}));
        }},
    {"Step26LotDescriptionWidened",
        [](const QString &f) {
            // The lot has id 3 and must keep it. Since the table already holds a lot, no "Lotto 1"
            // may be added beside it.
            writeOldLayout(f, "LOTTI.XML", {{}, {{"DESCRIZIONE", 50}}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 3}, {"DESCRIZIONE", "Lotto unico"}});
            });
            writeOldLayout(f, "FORMALITA.XML", {{"VEDIVOCE"}});
            writeOldLayout(f, "SPESE.XML", {{"VEDIVOCE"}});
        },
        [](const QString &f) { EXPECT_EQ(column(f, "LOTTI.XML", "IDUNICO"), QVariantList({3})); }},
    {"Step28IncomeCapitalisation",
        [](const QString &f) {
            writeOldLayout(f, "IMMOBILI.XML", {{"CA_PERCUTILE4AREA", "CALCOLOSAGGIO"}}, [](ClientDataSet &d) {
                addRow(d, {{"IDUNICO", 1}, {"SAGGIOCAPITALIZZAZIONE", 3}}); // only the average-rate row
                addRow(d, {{"IDUNICO", 2}, {"SAGGIOCAPITALIZZAZIONE", 0}}); // no rate
                addRow(d, {{"IDUNICO", 3}, {"SAGGIOCAPITALIZZAZIONE", 3}}); // another row with a value
                addRow(d, {{"IDUNICO", 4}, {"SAGGIOCAPITALIZZAZIONE", 3}}); // another row at 0
            });
            appendRows(f, "AGGIUSTAMENTISAGGI.XML", [](ClientDataSet &d) {
                // The row for the average rate is known by this exact text, so the wording must
                // match the one the program uses. It does not count as an adjustment of its own.
                const QString average = QStringLiteral(
                    "Saggio ordinario medio (centro di grandi dimensioni 0,50%-4,50% | centro di medie dimensioni "
                    "1,50%-5,50% | centro di limitate dimensioni 2,00%-6,00%)");
                addRow(d, {{"IDIMMOBILE", 1}, {"DESCRIZIONE", average}, {"VALORE", 2}});
                addRow(d, {{"IDIMMOBILE", 2}, {"DESCRIZIONE", "Vicinanza"}, {"VALORE", 1}});
                addRow(d, {{"IDIMMOBILE", 3}, {"DESCRIZIONE", average}, {"VALORE", 2}});
                addRow(d, {{"IDIMMOBILE", 3}, {"DESCRIZIONE", "Vicinanza"}, {"VALORE", 0.5}});
                addRow(d, {{"IDIMMOBILE", 4}, {"DESCRIZIONE", "Vicinanza"}, {"VALORE", 0}});
            });
        },
        [](const QString &f) {
            // Only property 3 gets 1: it has a rate and, besides the average row, another row with
            // a value of 0.5. Property 1 has just the average row, property 2 has no rate, and the
            // other row of property 4 is 0.
            EXPECT_EQ(column(f, "IMMOBILI.XML", "CALCOLOSAGGIO"), QVariantList({0, 0, 1, 0}));
        }},
    {"MissingSideTablesAreCreated",
        [](const QString &f) {
            for (const char *name : {"ADEGUAMENTI.XML", "MIGLIORAMENTI.XML", "SPESESAGGI.XML", "COSTAPPROACH.XML",
                     "SALELENCO.XML", "SALVOCI.XML", "VALORICARATTERISTICHE.CDS"})
                QFile::remove(file(f, name));
        },
        [](const QString &f) {
            for (const char *name : {"ADEGUAMENTI.XML", "MIGLIORAMENTI.XML", "SPESESAGGI.XML", "COSTAPPROACH.XML",
                     "SALELENCO.XML", "SALVOCI.XML", "VALORICARATTERISTICHE.CDS"})
                EXPECT_TRUE(QFileInfo::exists(file(f, name))) << name;
        }},
};

INSTANTIATE_TEST_SUITE_P(Steps, UpgradeStepTest, ::testing::ValuesIn(stepCases),
    [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- single recognitions

TEST_F(UpgradeTest, Step1EndsAtItsFirstTestAndNoLaterStepWidensTheFloor)
{
    upgrade();
    // FIRMA is still in PROFESSIONISTA.XML, so step 1 stops before it looks at PIANO; the
    // subjects' column is wide enough that step 2 does not run either.
    writeOldLayout(folder, "IMMOBILI.XML", {{}, {{"PIANO", 10}}});
    upgrade();
    EXPECT_EQ(load(folder, "IMMOBILI.XML")->fieldByName("PIANO").size(), 10);
}

struct MethodCase {
    const char *name;
    // The old codes are sums of 1, 2 and 4. With 2 moving to 4 and 4 to 8, 3 = 1 + 2 gives 5 and 5
    // = 1 + 4 gives 9.
    int before;
    int after;
};
VALTOR_PRINT_CASE_NAME(MethodCase)

class UpgradeStep4MethodTest : public UpgradeTest, public ::testing::WithParamInterface<MethodCase> { };

TEST_P(UpgradeStep4MethodTest, MapsTheOldMethodCodes)
{
    upgrade();
    // Both changes are needed: the absent table starts the step, and the dropped field gives the
    // document the layout from before it.
    QFile::remove(file(folder, "MCA.XML"));
    writeOldLayout(folder, "DATI.XML", {{"SAGGIOVARIAZIONESEMESTRALE"}});
    appendRows(folder, "DATI.XML", [&](ClientDataSet &d) {
        d.first();
        d.edit();
        d.fieldByName("METODOLOGIA").setAsInteger(GetParam().before);
        d.post();
    });
    upgrade();
    EXPECT_EQ(first(folder, "DATI.XML", "METODOLOGIA"), QVariant(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Methods, UpgradeStep4MethodTest,
    ::testing::Values(MethodCase {"ThreeToFive", 3, 5}, MethodCase {"FiveToNine", 5, 9},
        MethodCase {"SevenToThirteen", 7, 13}, MethodCase {"OneStays", 1, 1}),
    [](const ::testing::TestParamInfo<MethodCase> &info) { return std::string(info.param.name); });

TEST_F(UpgradeTest, Step4DoesNothingWhenTheComparisonTableExists)
{
    upgrade();
    writeOldLayout(folder, "DATI.XML", {{"SAGGIOVARIAZIONESEMESTRALE"}});
    // The bytes are taken with the field already dropped. They must not change, so the presence of
    // MCA.XML alone decides and DATI.XML is not repaired.
    const QByteArray before = t.read("work/DATI.XML");
    upgrade();
    EXPECT_EQ(t.read("work/DATI.XML"), before);
}

TEST_F(UpgradeTest, Step12WritesTheSurfaceWithTheProgramsDecimalSeparator)
{
    // Sets the point as decimal separator while this object lives. The step must follow that
    // setting: the same kind of value is written with a comma in the table of steps.
    ScopedFormatSettings format(u'.', u',');
    upgrade();
    writeOldLayout(folder, "MCA.XML", {{"FORMULASUPERFICIE"}}, [](ClientDataSet &d) {
        addRow(d, {{"IDIMMOBILE", 1}, {"SUPERFICIE", 120.25}});
    });
    upgrade();
    EXPECT_EQ(first(folder, "MCA.XML", "FORMULASUPERFICIE"), QVariant("\t120.25\t100"));
}

TEST_F(UpgradeTest, Step11OpensTheLevelTableAndLeavesItOpen)
{
    upgrade();
    EXPECT_FALSE(levels.isActive());
    // The dropped ORDINE calls up step 11. The first upgrade had no such work and left the level
    // table closed.
    writeOldLayout(folder, "MCA.XML", {{"ORDINE"}});
    upgrade();
    EXPECT_TRUE(levels.isActive());
    // The seven rows are those written by writeSystemTables(), which shows that the system's table
    // was opened.
    EXPECT_EQ(levels.recordCount(), 7);
}

TEST_F(UpgradeTest, Step13KeepsTheDocumentsOwnLevelTable)
{
    upgrade();
    // The content is plain text and no table at all; it has to come through byte for byte, so the
    // step may neither replace the file nor rewrite it.
    t.write("work/VALORICARATTERISTICHE.CDS", "own levels");
    upgrade();
    EXPECT_EQ(t.read("work/VALORICARATTERISTICHE.CDS"), "own levels");
}

TEST_F(UpgradeTest, AMissingTableStopsTheUpgradeWithTheEnginesError)
{
    upgrade();
    writeOldLayout(folder, "IMPOSTAZIONISTAMPA.XML", {{"DETTAGLIODOCFOTO"}});
    QFile::remove(file(folder, "DATICATASTALI.XML"));
    // Steps are saved as they finish and are not taken back when a later one fails. The next run
    // goes on from there.
    EXPECT_THROW(upgrade(), ValtorError);
    // Step 3 ran before step 5 failed on the cadastral parcels.
    EXPECT_EQ(first(folder, "IMPOSTAZIONISTAMPA.XML", "DETTAGLIODOCFOTO"), QVariant(true));
}

// One missing court table is made alone: the rows of the others stay.
TEST_F(UpgradeTest, OnlyTheMissingCourtTablesAreMade)
{
    upgrade();
    for (const char *name : {"FORMALITA.XML", "SPESE.XML"})
        appendRows(folder, name, [](ClientDataSet &d) { addRow(d, {{"IDIMMOBILE", 7}}); });
    // A lot with its own name is entered, so that the default "Lotto 1" would be noticed if the
    // table were made again or refilled.
    appendRows(folder, "LOTTI.XML", [](ClientDataSet &d) { addRow(d, {{"DESCRIZIONE", "Lotto 2"}}); });
    for (const char *missing : {"STATOPOSSESSO.XML", "GIUDIZICONFORMITA.XML", "ONERIREGOLARIZZAZIONE.XML"}) {
        SCOPED_TRACE(missing);
        QFile::remove(file(folder, missing));
        // Called directly with just the folder. Each pass restores the table it deleted, so the
        // next pass starts from a complete set again.
        AggiornaTabelleEsecuzione(folder);
        EXPECT_TRUE(QFileInfo::exists(file(folder, missing)));
        EXPECT_EQ(column(folder, "FORMALITA.XML", "IDIMMOBILE"), QVariantList({7}));
        EXPECT_EQ(column(folder, "SPESE.XML", "IDIMMOBILE"), QVariantList({7}));
        EXPECT_EQ(column(folder, "LOTTI.XML", "DESCRIZIONE"), QVariantList({"Lotto 2"}));
    }
}

TEST_F(UpgradeTest, CopyDialogRunsTheCourtStepOnItsOwn)
{
    upgrade();
    QFile::remove(file(folder, "STATOPOSSESSO.XML"));
    // The subjects' field belongs to the same step as the court tables, so this call has to add it
    // without the rest of the upgrade.
    writeOldLayout(folder, "SOGGETTI.XML", {{"TIPOSOGGETTOESECUZIONE"}});
    AggiornaTabelleEsecuzione(folder);
    EXPECT_TRUE(QFileInfo::exists(file(folder, "STATOPOSSESSO.XML")));
    EXPECT_NE(load(folder, "SOGGETTI.XML")->findField("TIPOSOGGETTOESECUZIONE"), nullptr);
}

// ---------------------------------------------------------------- interrupted upgrades

using upgradetest::FailingWrite;

TEST_F(UpgradeTest, AnUpgradeThatFailsAtAnyWriteIsCompletedByTheNextRun)
{
    makeOldestDocument();
    const QString original = t.filePath("original");
    upgradetest::copyFolder(folder, original);
    // The aged document is kept as a template, and the interrupted runs work on copies under
    // "runs". All of them share the fixture's level table, which stays open from one run to the
    // next.
    const QStringList writes = upgradetest::expectInterruptedRunsComplete(
        original, t.filePath("runs"), [&](const QString &copy) { upgrade(copy); });
    // A lower bound is enough here: it makes sure that the writes were really seen and that the
    // test did not pass by interrupting almost nothing.
    EXPECT_GT(writes.size(), 50);
}

TEST_F(UpgradeTest, CadastralKindsAreRenumberedOnceWhenStep2IsInterrupted)
{
    upgrade();
    writeOldLayout(folder, "SOGGETTI.XML", {{}, {{"COGNOME-RAGSOC", 60}}});
    appendRows(folder, "IPOCATASTALE.XML", [](ClientDataSet &d) {
        for (int kind = 1; kind <= 5; ++kind)
            addRow(d, {{"IDIMMOBILE", 1}, {"TIPO", kind}});
    });
    {
        // The kinds are in place, the subjects' file is not.
        FailingWrite failing(4);
        EXPECT_THROW(upgrade(), ValtorError);
        // The number 4 depends on the order in which step 2 saves its files. This check catches a
        // change of that order, which would move the failure to another file and make the test
        // meaningless.
        ASSERT_EQ(failing.files().last(), "SOGGETTI.XML");
    }
    // Run twice, once to finish the interrupted step and once to show that it is over. The failing
    // writes ended with the block above.
    upgrade();
    upgrade();
    // Renumbering a second time would turn this list into 5, 2, 1, 4, 3, since 3 becomes 5, 5
    // becomes 1 and 1 becomes 3.
    EXPECT_EQ(column(folder, "IPOCATASTALE.XML", "TIPO"), QVariantList({3, 2, 5, 4, 1}));
    EXPECT_EQ(load(folder, "SOGGETTI.XML")->fieldByName("COGNOME-RAGSOC").size(), 100);
}

// ---------------------------------------------------------------- cost approach

// Row builders that record their calls and, as the interface asks, replace the property's cost row.
class RecordingCostRows : public RigheCostApproach {
public:
    double RigheSuperficiCostApproach(qint64 nIdImmobile, ClientDataSet &superfici, ClientDataSet &costApproach,
        double nCostoUnitario, bool lSoloRicalcolo, bool lSuperficieCommerciale) override
    {
        // The text records the number of surfaces passed in, so a test can see that a property
        // gets its own rows and not those of the others.
        calls << QStringLiteral("superfici %1: %2 righe, costo %3, %4 %5")
                     .arg(nIdImmobile)
                     .arg(superfici.recordCount())
                     .arg(nCostoUnitario)
                     .arg(lSoloRicalcolo)
                     .arg(lSuperficieCommerciale);
        // Rows of this kind for the property are removed before the new one is added. A second
        // call after an interrupted run therefore replaces the row and does not double it.
        while (costApproach.locate("IDIMMOBILE;TIPO", {nIdImmobile, 1}))
            costApproach.remove();
        addRow(costApproach, {{"IDIMMOBILE", nIdImmobile}, {"TIPO", 1}, {"ORDINE", 1}});
        return 0;
    }
    double RigheAdeguamentiCostApproach(
        qint64 nIdImmobile, ClientDataSet &, const QString &cCartella, const QString &cTabella) override
    {
        // Only the last part of the folder path is recorded, because the temporary part differs
        // from run to run.
        calls << QStringLiteral("%1 %2 %3").arg(cTabella).arg(nIdImmobile).arg(QFileInfo(cCartella).fileName());
        // The fixed amounts 100 and -30, and the 50 for the coefficients below, are chosen so that
        // the depreciation shows which builders contributed to it.
        return cTabella == u"ADEGUAMENTI" ? 100 : -30;
    }
    double RigaCoefficientiCostApproach(ClientDataSet &immobili, ClientDataSet &) override
    {
        calls << QStringLiteral("coefficienti %1").arg(immobili.fieldByName("IDUNICO").asInteger());
        return 50;
    }

    // Collects the calls of every run until a test clears it.
    QStringList calls;
};

// Used in both directions: as the fields to drop for the old layout and as the fields that must
// stay empty when the method is not in use.
QStringList costApproachFields()
{
    return {"CA_SPESETECNICHE", "CA_ONERI", "CA_SOMMACOSTO", "CA_TIPOVALOREAREA", "CA_PERCVALOREAREA",
        "CA_UTILEPROMOTORE", "CA_VALORENUOVO", "CA_DEPREZZAMENTO", "CA_TIPODEPREZZAMENTO", "CA_COSTOCOSTRUZIONE_PERC",
        "CA_SPESETECNICHE_PERC", "CA_ONERI_PERC", "CA_VALOREAREA_PERC", "CA_COSTOCOSTRUZIONE_PARZ",
        "CA_SPESETECNICHE_PARZ", "CA_ONERI_PARZ", "CA_VALOREAREA_PARZ", "CA_USASUPCOMM"};
}

class CostApproachUpgradeTest : public UpgradeTest {
protected:
    void makeOld(int methods)
    {
        upgrade();
        writeOldLayout(folder, "IMMOBILI.XML", {costApproachFields()}, [](ClientDataSet &d) {
            // Property 1 has a coefficient below 1, an area value and a unit cost. Property 2 has
            // a coefficient of exactly 1 and neither of the other two, so the branches for absent
            // values are covered.
            addRow(d,
                {{"IDUNICO", 1}, {"COEFFGLOBALE", 0.9}, {"COSTOCOSTRUZIONETOT", 1000}, {"VALOREAREATOT", 200},
                    {"COSTOCOSTRUZIONEUNI", 500}});
            addRow(d, {{"IDUNICO", 2}, {"COEFFGLOBALE", 1}, {"COSTOCOSTRUZIONETOT", 300}});
        });
        appendRows(folder, "SUPERFICI.XML", [](ClientDataSet &d) {
            addRow(d, {{"IDIMMOBILE", 1}, {"ORDINE", 1}});
            addRow(d, {{"IDIMMOBILE", 1}, {"ORDINE", 2}});
            addRow(d, {{"IDIMMOBILE", 2}, {"ORDINE", 1}});
        });
        appendRows(folder, "DATI.XML", [&](ClientDataSet &d) {
            d.first();
            d.edit();
            // The value is written last, when the document is already aged, and decides whether
            // the conversion calls the builders at all.
            d.fieldByName("METODOLOGIA").setAsInteger(methods);
            d.post();
        });
    }
};

TEST_F(CostApproachUpgradeTest, ConvertsEachPropertyWithTheRowBuilders)
{
    RecordingCostRows rows;
    costRows = &rows;
    // The 8 stands for the cost approach; the added 1 shows that it is recognised among other
    // methods and need not be the only one.
    makeOld(8 + 1);
    upgrade();

    // Property 2 gets three calls instead of four: with a coefficient of 1 there is no coefficient
    // row to build. Its absent unit cost arrives as 0.
    EXPECT_EQ(rows.calls,
        QStringList({"superfici 1: 2 righe, costo 500, 0 1", "ADEGUAMENTI 1 work", "MIGLIORAMENTI 1 work",
            "coefficienti 1", "superfici 2: 1 righe, costo 0, 0 1", "ADEGUAMENTI 2 work", "MIGLIORAMENTI 2 work"}));
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_TIPODEPREZZAMENTO"), QVariantList({2, 0}));
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_SOMMACOSTO"), QVariantList({1000.0, 300.0}));
    // The new value is building cost plus area value: 1000 + 200 = 1200 for the first property,
    // and 300 with nothing to add for the second.
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_VALORENUOVO"), QVariantList({1200.0, 300.0}));
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_PERCVALOREAREA"), QVariantList({20.0, 20.0}));
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_USASUPCOMM"), QVariantList({true, true}));
    // The sum of what the builders return: 100 - 30 + 50 = 120 for property 1, and 100 - 30 = 70
    // for property 2, which has no coefficient row.
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_DEPREZZAMENTO"), QVariantList({120.0, 70.0}));
    EXPECT_EQ(column(folder, "COSTAPPROACH.XML", "IDIMMOBILE"), QVariantList({1, 2}));
    expectCurrentLayouts(folder);
}

TEST_F(CostApproachUpgradeTest, ARunInterruptedAfterTheCostRowsEndsWithTheSameRows)
{
    RecordingCostRows rows;
    costRows = &rows;
    makeOld(8);
    // The write of the properties after the cost-approach table's, found on a copy.
    const QString probe = t.filePath("probe");
    QDir().mkpath(probe);
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        QFile::copy(file(folder, name), file(probe, name));
    int failAt = 0;
    {
        // With 0 no write fails; the object only notes the files in the order in which they are
        // written.
        FailingWrite counter(0);
        upgrade(probe);
        // The list counts from 0 and the writes from 1, so the table at index i is write i + 1 and
        // the one after it i + 2. If the table is not found, -1 + 2 gives 1, which the next check
        // rejects.
        failAt = int(counter.files().indexOf("COSTAPPROACH.XML")) + 2;
        ASSERT_GT(failAt, 1);
        ASSERT_EQ(counter.files().value(failAt - 1), "IMMOBILI.XML");
    }
    {
        // The cost-approach table is in place, the properties are not: the next run calls the builders again.
        FailingWrite failing(failAt);
        EXPECT_THROW(upgrade(), ValtorError);
    }
    // Drops the calls of the probe and of the broken run, so that only those of the completing run
    // are counted.
    rows.calls.clear();
    upgrade();
    // Four calls for property 1 and three for property 2, the same as in a run without
    // interruption: the conversion starts over for all properties because none of them was saved.
    EXPECT_EQ(rows.calls.size(), 7);
    EXPECT_EQ(column(folder, "COSTAPPROACH.XML", "IDIMMOBILE"), QVariantList({1, 2}));
    expectCurrentLayouts(folder);
}

TEST_F(CostApproachUpgradeTest, WithoutTheCostApproachTheNewFieldsStayEmpty)
{
    RecordingCostRows rows;
    costRows = &rows;
    // Every method used in these tests except the 8 of the cost approach, so the builders must not
    // be called even though they are available.
    makeOld(1 + 2 + 4 + 16);
    upgrade();

    EXPECT_TRUE(rows.calls.isEmpty());
    // The fields themselves exist after the upgrade, one null for each of the two properties; only
    // the values are held back.
    for (const QString &field : costApproachFields())
        EXPECT_EQ(column(folder, "IMMOBILI.XML", field.toLatin1().constData()), QVariantList({QVariant(), QVariant()}))
            << field.toStdString();
}

TEST_F(CostApproachUpgradeTest, WithoutRowBuildersOnlyTheFirstValuesAreSet)
{
    makeOld(8);
    upgrade();
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_VALORENUOVO"), QVariantList({1200.0, 300.0}));
    // The depreciation needs the amounts returned by the builders. Without them it stays null, not
    // 0, and the cost table stays empty, while values worked out from the property's own fields
    // are still set.
    EXPECT_EQ(column(folder, "IMMOBILI.XML", "CA_DEPREZZAMENTO"), QVariantList({QVariant(), QVariant()}));
    EXPECT_TRUE(column(folder, "COSTAPPROACH.XML", "IDUNICO").isEmpty());
}

} // namespace
