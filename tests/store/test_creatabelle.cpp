/*
 * Checks the functions that create the table files of a new document in a work folder. The fixture
 * builds a temporary system folder with a report tree, a level table and an archive of
 * professionals, and points the configuration at it. A test then calls one or more creators and
 * looks at the folder: its file names, the raw bytes, or the tables loaded back. Expected fields
 * come from the table layouts, so a layout change is followed without editing the tests. The last
 * group runs the same three checks over the creators that can also fill a data set given by the
 * caller.
 */
#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "store/creatabelle.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Sorted by name, so that whole lists can be compared; subfolders are left out.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Only the two names vary between archive rows; writeProfessionals gives the other fields the same
// values in each row.
struct Professional {
    const char *cognome;
    const char *nome;
};

// A system folder with its own small copies of the shipped files.
class NewDocumentTest : public ::testing::Test {
protected:
    // Starts each test with an empty work folder and exactly one archived professional, the case
    // in which the archive's data reach the document. A test that needs another archive writes it
    // over this one.
    void SetUp() override
    {
        config.cSystemPath = t.filePath("system");
        folder = t.filePath("work");
        QDir().mkpath(folder);
        // Marker text instead of real tables: the tests only check that these bytes arrive in the
        // work folder unchanged.
        t.write("system/PERIZIE/RELAZIONE STANDARD.XML", "report tree");
        t.write("system/VALORICARATTERISTICHE.CDS", "level table");
        writeProfessionals({{"Bianchi", "Anna"}});
    }

    // Builds the archive from the document's own PROFESSIONISTA layout with an IDUNICO key in
    // front. An empty list gives a file with fields and no rows, which is not the same case as a
    // missing file.
    void writeProfessionals(const std::vector<Professional> &rows)
    {
        ClientDataSet archive;
        archive.addField("IDUNICO", ftAutoInc);
        for (const FieldLayout &f : layoutOf(DocTable::PROFESSIONISTA).fields)
            archive.addField(f.name, f.type, f.size);
        archive.createDataSet();
        for (const Professional &p : rows) {
            archive.append();
            archive.fieldByName("COGNOME-RAGSOC").setAsString(p.cognome);
            archive.fieldByName("NOME").setAsString(p.nome);
            // This value and the false below are the opposite of the default row's MASCHILE and
            // true, so a copied row cannot be mistaken for a default one.
            archive.fieldByName("SESSO").setAsString("FEMMINILE");
            archive.fieldByName("CALCCODICE").setAsBoolean(false);
            archive.fieldByName("ASSICURAZIONEMASSIMALE").setAsFloat(1500000.5);
            archive.fieldByName("DDINAS").setAsDate(QDate(1970, 5, 17));
            // The length is passed explicitly: one byte 0x89, then "PNG firma", ten in all. That
            // first byte is not valid UTF-8 on its own, so a signature passed through UTF-8 text
            // would come back altered.
            archive.fieldByName("FIRMA").setAsBytes(QByteArray("\x89PNG firma", 10));
            archive.post();
        }
        // The archive is binary while the document's table is XML, so the copy also crosses the
        // two formats.
        archive.saveToFile(t.filePath("system/PROFESSIONISTI.CDS"), PacketFormat::Binary);
    }

    void load(ClientDataSet &d, const QString &fileName) const { d.loadFromFile(QDir(folder).filePath(fileName)); }

    TempFolder t;
    // The creators find the shipped files through cSystemPath; a test may point it elsewhere
    // before calling them.
    Configurazione config;
    QString folder;
};

// One file per layout, plus the level table, plus the report tree when asked. The list is sorted
// at the end because filesIn returns sorted names. The totals of 35 and 34 in the tests thus stand
// for 33 layouts.
QStringList createdFileNames(bool withReport)
{
    QStringList names;
    for (const TableLayout &layout : documentLayouts())
        names << layout.fileName;
    if (withReport)
        names << "RELAZIONE STANDARD.XML";
    names << "VALORICARATTERISTICHE.CDS";
    names.sort();
    return names;
}

TEST_F(NewDocumentTest, HoldsExactlyTheTableFiles)
{
    CreaTabelleDocumento(folder, 1, config);
    // The fixed number is needed beside the names: both sides of the next check would lose a table
    // dropped from documentLayouts, and only this count would notice.
    EXPECT_EQ(filesIn(folder).size(), 35);
    EXPECT_EQ(filesIn(folder), createdFileNames(true));
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), "report tree");
    EXPECT_EQ(t.read("work/VALORICARATTERISTICHE.CDS"), "level table");
}

// Flag 0 leaves out one file of the 35; the level table is still copied.
TEST_F(NewDocumentTest, WithoutTheReportFlagTheReportTreeIsMissing)
{
    CreaTabelleDocumento(folder, 0, config);
    EXPECT_EQ(filesIn(folder).size(), 34);
    EXPECT_EQ(filesIn(folder), createdFileNames(false));
}

TEST_F(NewDocumentTest, EveryFileHoldsItsLayoutAsXmlInUtf8)
{
    CreaTabelleDocumento(folder, 1, config);
    for (const TableLayout &layout : documentLayouts()) {
        SCOPED_TRACE(layout.name);
        EXPECT_TRUE(t.read(QString("work/") + layout.fileName).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
        ClientDataSet d;
        load(d, layout.fileName);
        const auto expected = layout.fieldsOf(TableLayout::Form::Created);
        // Stops the test on a different count, because the loop below indexes the expected fields
        // by position.
        ASSERT_EQ(d.fieldCount(), int(expected.size()));
        for (int i = 0; i < d.fieldCount(); ++i) {
            EXPECT_EQ(d.field(i).name(), expected[i].name);
            EXPECT_EQ(d.field(i).dataType(), expected[i].type) << expected[i].name;
            EXPECT_EQ(d.field(i).size(), expected[i].size) << expected[i].name;
        }
        // These two fields belong to the clipboard form and must not reach a file on disk.
        EXPECT_EQ(d.findField("ARCHIVIOPATH"), nullptr);
        EXPECT_EQ(d.findField("TIPOORIGINE"), nullptr);
        // Three tables start with one row, which the document needs from the beginning; the others
        // start empty.
        const bool oneRow = layout.table == DocTable::DATI || layout.table == DocTable::PROFESSIONISTA
            || layout.table == DocTable::IMPOSTAZIONISTAMPA;
        EXPECT_EQ(d.recordCount(), oneRow ? 1 : 0);
    }
}

TEST_F(NewDocumentTest, DatiDefaultRow)
{
    // A null data set makes the creator write the file into the folder.
    CreaTabellaDati(nullptr, folder);
    ClientDataSet d;
    load(d, "DATI.XML");
    d.first();
    EXPECT_EQ(d.fieldByName("TIPOSTIMA").asInteger(), 3);
    EXPECT_EQ(d.fieldByName("METODOLOGIA").asInteger(), 2);
    EXPECT_TRUE(d.fieldByName("METODOLOGIASTIMA").asString().startsWith("La valutazione dei cespiti è stata"));
    EXPECT_TRUE(d.fieldByName("DIVIETOTRATTAMENTODATI").asBoolean());
    EXPECT_TRUE(d.fieldByName("CONFORMEUNI11612").asBoolean());
    EXPECT_EQ(d.fieldByName("CONFORMEUNI11612DESC").asString(),
        "La presente relazione di stima risulta essere conforme alla norma UNI 11612:2015 (stima del valore "
        "di mercato degli immobili).");
    // The default row leaves these fields null instead of storing false or a date.
    EXPECT_TRUE(d.fieldByName("GIURATA").isNull());
    EXPECT_TRUE(d.fieldByName("DATAINCARICO").isNull());
}

struct FontCase {
    const char *name;
    bool calibri;
    const char *font;
};
VALTOR_PRINT_CASE_NAME(FontCase)

class PrintSettings : public NewDocumentTest, public ::testing::WithParamInterface<FontCase> { };

// The creator asks about font families through a callback, so the test decides the answer and does
// not depend on the fonts installed on the machine.
TEST_P(PrintSettings, DefaultRow)
{
    QStringList asked;
    CreaTabellaImpostazioniStampa(folder, [&](const QString &family) {
        asked << family;
        return GetParam().calibri;
    });
    // One question only: when Calibri is missing, Arial is written without asking whether it is
    // there.
    EXPECT_EQ(asked, QStringList {"Calibri"});
    ClientDataSet d;
    load(d, "IMPOSTAZIONISTAMPA.XML");
    d.first();
    EXPECT_EQ(d.fieldByName("FONTNAME").asString(), GetParam().font);
    EXPECT_EQ(d.fieldByName("ROUNDMETODO").asString(), "100");
    EXPECT_EQ(d.fieldByName("SOTTOTITOLO1").asString(),
        "del più probabile valore di mercato $IMMOBILEUBICATO$$TESTOACAPO$$COMUNIIMMOBILI$");
    EXPECT_EQ(d.fieldByName("TITOLO1").asString(), "$TIPOSTIMA$");
    EXPECT_EQ(d.fieldByName("TITOLO3").asString(), "$NOMICOMMITTENTI$");
    for (const char *on : {"VALORESTIMATOROUNDED", "SHADECAPITOLI", "STAMPANUMEROPAGINE", "DETTAGLIODOCFOTO",
             "STAMPAFIRMAALLEGATI", "STAMPADIVERGENZA"})
        EXPECT_TRUE(d.fieldByName(on).asBoolean()) << on;
    for (const char *off :
        {"SCHEDEALLBORDERS", "RELAZIONEALLBORDERS", "STAMPAFIRMAVALUTAZIONE", "STAMPADATICONPRIVACY"}) {
        // Checked for null as well as for value: these fields hold a stored false, unlike
        // STAMPAFIRMA below, which is left null.
        EXPECT_FALSE(d.fieldByName(off).isNull()) << off;
        EXPECT_FALSE(d.fieldByName(off).asBoolean()) << off;
    }
    EXPECT_TRUE(d.fieldByName("STAMPAFIRMA").isNull());
    EXPECT_TRUE(d.fieldByName("DATASTAMPA").isNull());
    EXPECT_EQ(d.fieldByName("IDUNICO").asInteger(), 1);
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(NewDocument, PrintSettings,
    ::testing::Values(FontCase {"with_calibri", true, "Calibri"}, FontCase {"without_calibri", false, "Arial"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(NewDocumentTest, OnlyArchivedProfessionalIsCopied)
{
    CreaTabellaProfessionista(folder, config);
    ClientDataSet d;
    load(d, "PROFESSIONISTA.XML");
    ASSERT_EQ(d.recordCount(), 1);
    d.first();
    // The archive's key stays behind: the document's table has no such field.
    EXPECT_EQ(d.findField("IDUNICO"), nullptr);
    EXPECT_EQ(d.fieldByName("COGNOME-RAGSOC").asString(), "Bianchi");
    EXPECT_EQ(d.fieldByName("NOME").asString(), "Anna");
    EXPECT_EQ(d.fieldByName("SESSO").asString(), "FEMMINILE");
    EXPECT_FALSE(d.fieldByName("CALCCODICE").asBoolean());
    EXPECT_DOUBLE_EQ(d.fieldByName("ASSICURAZIONEMASSIMALE").asFloat(), 1500000.5);
    EXPECT_EQ(d.fieldByName("DDINAS").asDate(), QDate(1970, 5, 17));
    EXPECT_EQ(d.fieldByName("FIRMA").asBytes(), QByteArray("\x89PNG firma", 10));
}

// With more than one professional none is chosen, not even the first: the table still gets its
// single row, but with default values.
TEST_F(NewDocumentTest, WithTwoArchivedProfessionalsTheRowIsEmpty)
{
    writeProfessionals({{"Rossi", "Mario"}, {"Bianchi", "Anna"}});
    CreaTabellaProfessionista(folder, config);
    ClientDataSet d;
    load(d, "PROFESSIONISTA.XML");
    ASSERT_EQ(d.recordCount(), 1);
    d.first();
    EXPECT_TRUE(d.fieldByName("CALCCODICE").asBoolean());
    EXPECT_EQ(d.fieldByName("SESSO").asString(), "MASCHILE");
    EXPECT_TRUE(d.fieldByName("COGNOME-RAGSOC").isNull());
    EXPECT_TRUE(d.fieldByName("FIRMA").isNull());
}

// An archive without rows is a valid one and gives the default row, whereas an absent archive file
// throws, as the next test shows.
TEST_F(NewDocumentTest, WithNoArchivedProfessionalTheRowIsEmpty)
{
    writeProfessionals({});
    CreaTabellaProfessionista(folder, config);
    ClientDataSet d;
    load(d, "PROFESSIONISTA.XML");
    d.first();
    EXPECT_EQ(d.fieldByName("SESSO").asString(), "MASCHILE");
}

// The creators run one after another and a failure does not remove what was already written: 16
// files remain, VALORIMEDI.XML among them, PROFESSIONISTA.XML not.
TEST_F(NewDocumentTest, MissingProfessionalsArchiveStopsAtProfessionista)
{
    QFile::remove(t.filePath("system/PROFESSIONISTI.CDS"));
    EXPECT_THROW(CreaTabelleDocumento(folder, 1, config), DataSetError);
    EXPECT_EQ(filesIn(folder).size(), 16);
    EXPECT_TRUE(filesIn(folder).contains("VALORIMEDI.XML"));
    EXPECT_FALSE(filesIn(folder).contains("PROFESSIONISTA.XML"));
}

// The folder is renamed before the file in it, so the second rename goes through the new folder
// name. Whatever the spelling found in the system folder, the copies get the standard one.
TEST_F(NewDocumentTest, SystemFilesAreFoundInAnyCase)
{
    QDir(t.filePath("system")).rename("PERIZIE", "perizie");
    QDir(t.filePath("system/perizie")).rename("RELAZIONE STANDARD.XML", "Relazione Standard.xml");
    QDir(t.filePath("system")).rename("PROFESSIONISTI.CDS", "professionisti.cds");
    CreaTabelleDocumento(folder, 1, config);
    EXPECT_EQ(filesIn(folder), createdFileNames(true));
}

// Both copies must skip a file that is already in the document, or a user's own levels and report
// tree would be lost.
TEST_F(NewDocumentTest, CopiesKeepWhatTheDocumentHas)
{
    t.write("work/VALORICARATTERISTICHE.CDS", "document's own levels");
    t.write("work/RELAZIONE STANDARD.XML", "document's own tree");
    CopiaValoriCaratteristiche(folder, config);
    CopiaRelazioneStandard(folder, 1, config);
    EXPECT_EQ(t.read("work/VALORICARATTERISTICHE.CDS"), "document's own levels");
    EXPECT_EQ(t.read("work/RELAZIONE STANDARD.XML"), "document's own tree");
}

TEST_F(NewDocumentTest, MissingReferenceFilesAreNotReported)
{
    // This folder is never created. Unlike the professionals archive, whose absence throws, these
    // two files may be missing without an error.
    config.cSystemPath = t.filePath("vuota");
    EXPECT_NO_THROW(CopiaValoriCaratteristiche(folder, config));
    EXPECT_NO_THROW(CopiaRelazioneStandard(folder, 1, config));
    EXPECT_TRUE(filesIn(folder).isEmpty());
}

// A creator has three uses. A null data set with a folder writes the file; a data set with a
// folder gets the fields of the file form and nothing is written; a data set with an empty folder
// gets the clipboard form.
struct TwoFormCase {
    const char *name;
    void (*creator)(ClientDataSet *, const QString &);
    DocTable table;
};
VALTOR_PRINT_CASE_NAME(TwoFormCase)

class TwoFormCreators : public NewDocumentTest, public ::testing::WithParamInterface<TwoFormCase> { };

TEST_P(TwoFormCreators, WithADataSetAndAFolderWriteNothingAndHaveNoClipboardFields)
{
    ClientDataSet d;
    // The data set is already active with a field of its own; the count and names below hold only
    // if the creator rebuilds it instead of adding to it.
    d.addField("ALTRO", ftInteger);
    d.createDataSet();
    GetParam().creator(&d, folder);
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_TRUE(d.isActive());
    EXPECT_EQ(d.recordCount(), 0);
    const auto expected = layoutOf(GetParam().table).fieldsOf(TableLayout::Form::Created);
    ASSERT_EQ(d.fieldCount(), int(expected.size()));
    for (int i = 0; i < d.fieldCount(); ++i)
        EXPECT_EQ(d.field(i).name(), expected[i].name);
}

TEST_P(TwoFormCreators, WithADataSetAndNoFolderHaveTheClipboardForm)
{
    ClientDataSet d;
    GetParam().creator(&d, QString());
    EXPECT_TRUE(filesIn(folder).isEmpty());
    EXPECT_EQ(d.recordCount(), 0);
    const TableLayout &layout = layoutOf(GetParam().table);
    const auto expected = layout.fieldsOf(TableLayout::Form::Clipboard);
    ASSERT_EQ(d.fieldCount(), int(expected.size()));
    for (int i = 0; i < d.fieldCount(); ++i) {
        EXPECT_EQ(d.field(i).name(), expected[i].name);
        EXPECT_EQ(d.field(i).dataType(), expected[i].type);
        EXPECT_EQ(d.field(i).size(), expected[i].size);
    }
    // The two extra fields must be present exactly when the layout says it has a clipboard form,
    // so one test serves tables with and without it.
    EXPECT_EQ(d.findField("ARCHIVIOPATH") != nullptr, layout.hasClipboardForm());
    EXPECT_EQ(d.findField("TIPOORIGINE") != nullptr, layout.hasClipboardForm());
}

TEST_P(TwoFormCreators, WithoutADataSetWriteTheFile)
{
    GetParam().creator(nullptr, folder);
    EXPECT_EQ(filesIn(folder), QStringList {layoutOf(GetParam().table).fileName});
}

// Takes the case name and the enum value from one word: TWO_FORM(CreaTabellaAtti, ATTI) gives the
// name "ATTI" and DocTable::ATTI, so the two cannot differ.
#define TWO_FORM(creator, table)                                                                                       \
    TwoFormCase                                                                                                        \
    {                                                                                                                  \
#table, creator, DocTable::table                                                                               \
    }

// Each of the 21 creators goes through the three tests above, 63 runs in all; a new creator of
// this kind is covered only once it is listed here.
INSTANTIATE_TEST_SUITE_P(NewDocument, TwoFormCreators,
    ::testing::Values(TWO_FORM(CreaTabellaDati, DATI), TWO_FORM(CreaTabellaSoggetti, SOGGETTI),
        TWO_FORM(CreaTabellaImmobili, IMMOBILI), TWO_FORM(CreaTabellaDatiCatastali, DATICATASTALI),
        TWO_FORM(CreaTabellaIpocatastale, IPOCATASTALE), TWO_FORM(CreaTabellaUrbanistica, URBANISTICA),
        TWO_FORM(CreaTabellaAtti, ATTI), TWO_FORM(CreaTabellaCertificazioni, CERTIFICAZIONI),
        TWO_FORM(CreaTabellaAltro, ALTRO), TWO_FORM(CreaTabellaServitu, SERVITU),
        TWO_FORM(CreaTabellaSopralluoghi, SOPRALLUOGHI), TWO_FORM(CreaTabellaDocFoto, DOCFOTO),
        TWO_FORM(CreaTabellaVincoli, VINCOLI), TWO_FORM(CreaTabellaCostApproach, COSTAPPROACH),
        TWO_FORM(CreaTabellaSalElenco, SALELENCO), TWO_FORM(CreaTabellaSalVoci, SALVOCI),
        TWO_FORM(CreaTabellaStatoPossesso, STATOPOSSESSO), TWO_FORM(CreaTabellaFormalita, FORMALITA),
        TWO_FORM(CreaTabellaGiudiziConformita, GIUDIZICONFORMITA), TWO_FORM(CreaTabellaSpese, SPESE),
        TWO_FORM(CreaTabellaLotti, LOTTI)),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
