/*
 * Holds the description of the document tables to fixed expectations: fields, types, sizes, file
 * names, load order and indexes. One test compares every field with a text fixture, and the others
 * spell out the rules that are easy to break when a layout is edited. A table can be asked for its
 * fields in three forms, Created, Clipboard and Loaded, which differ by the fields marked as
 * clipboard only or added by upgrade. The order of fields and tables is part of what is checked,
 * so moving an entry can fail a test even when nothing is added or removed.
 */
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString typeName(FieldType type)
{
    // Indexed by the numeric value of the type, so the names must follow the order of the enum and
    // cover every value used in a layout.
    static const char *names[] = {"ftUnknown", "ftInteger", "ftAutoInc", "ftWideString", "ftString", "ftBCD", "ftFloat",
        "ftBoolean", "ftDate", "ftMemo", "ftWideMemo", "ftBlob", "ftGraphic"};
    return QString::fromLatin1(names[type]);
}

QString placeName(FieldPlace place)
{
    switch (place) {
    case FieldPlace::Stored:
        return "Stored";
    case FieldPlace::ClipboardOnly:
        return "ClipboardOnly";
    case FieldPlace::AddedByUpgrade:
        return "AddedByUpgrade";
    }
    // Reached only by a value outside the three cases; the empty text then fails the comparison
    // with the fixture.
    return {};
}

QStringList goldenLines()
{
    QFile file(sourcePath("tests/fixtures/store/document_layouts.txt"));
    // EXPECT, since a function with a return value can't use ASSERT. If the file can't be opened
    // the list stays empty, and the size check in the calling test stops it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
        // Lines beginning with "#" are notes in the fixture and don't count as fields.
        if (!line.startsWith('#'))
            lines << line;
    }
    return lines;
}

QStringList namesOf(const std::vector<FieldLayout> &fields)
{
    QStringList names;
    for (const FieldLayout &f : fields)
        names << f.name;
    return names;
}

// Each field becomes one line of table, field, type, size and place joined by "|". Any change to a
// layout therefore needs the same change in the fixture, at the same position.
TEST(TableLayout, EveryTableMatchesTheGoldenLayout)
{
    QStringList actual;
    for (const TableLayout &layout : documentLayouts()) {
        for (const FieldLayout &f : layout.fields)
            actual << QString("%1|%2|%3|%4|%5")
                          .arg(layout.name, f.name, typeName(f.type))
                          .arg(f.size)
                          .arg(placeName(f.place));
    }
    const QStringList golden = goldenLines();
    // ASSERT, because the loop below indexes both lists by the length of one.
    ASSERT_EQ(actual.size(), golden.size());
    // The number printed on failure counts from 0 and skips notes and empty lines, so it is not
    // the line number in the fixture file.
    for (qsizetype i = 0; i < golden.size(); ++i)
        EXPECT_EQ(actual[i], golden[i]) << "line " << i;
}

// Expected number of fields in each form. IMPOSTAZIONISTAMPA has 26 when created and 30 when
// loaded, the difference being four upgrade fields; SERVITU has 7, and 9 on the clipboard, because
// of two clipboard fields. Where the three numbers agree the table has neither kind.
struct CountCase {
    const char *name;
    DocTable table;
    int created;
    int clipboard;
    int loaded;
};
VALTOR_PRINT_CASE_NAME(CountCase)

class FieldCounts : public ::testing::TestWithParam<CountCase> { };

TEST_P(FieldCounts, OfEachForm)
{
    const TableLayout &layout = layoutOf(GetParam().table);
    EXPECT_EQ(int(layout.fieldsOf(TableLayout::Form::Created).size()), GetParam().created);
    EXPECT_EQ(int(layout.fieldsOf(TableLayout::Form::Clipboard).size()), GetParam().clipboard);
    EXPECT_EQ(int(layout.fieldsOf(TableLayout::Form::Loaded).size()), GetParam().loaded);
}

// The properties table holds 169 created fields (its field table, not the count of its prose).
INSTANTIATE_TEST_SUITE_P(TableLayout, FieldCounts,
    ::testing::Values(CountCase {"IMPOSTAZIONISTAMPA", DocTable::IMPOSTAZIONISTAMPA, 26, 26, 30},
        CountCase {"IMMOBILI", DocTable::IMMOBILI, 169, 169, 170},
        CountCase {"SOGGETTI", DocTable::SOGGETTI, 38, 38, 38},
        CountCase {"DATICATASTALI", DocTable::DATICATASTALI, 44, 44, 44},
        CountCase {"STABILI", DocTable::STABILI, 14, 14, 14}, CountCase {"SERVITU", DocTable::SERVITU, 7, 9, 7},
        CountCase {"VINCOLI", DocTable::VINCOLI, 6, 6, 6}, CountCase {"MCA", DocTable::MCA, 216, 216, 216}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TableLayout, UpgradeFieldsComeLast)
{
    const auto loaded = layoutOf(DocTable::IMPOSTAZIONISTAMPA).fieldsOf(TableLayout::Form::Loaded);
    // Skips the 26 created fields, so exactly the four upgrade fields must remain, in this order.
    EXPECT_EQ(namesOf(loaded).mid(26),
        QStringList({"STAMPAFORMULESUP", "STAMPAVALORECAT", "STAMPAVALOREOMI", "STAMPAVALOREVAM"}));
    EXPECT_EQ(namesOf(layoutOf(DocTable::IMMOBILI).fieldsOf(TableLayout::Form::Loaded)).last(), "INPUTPERC");
}

TEST(TableLayout, ClipboardFieldsGoBeforeVediVoceInFormalitaAndSpese)
{
    // These two tables put the clipboard fields in front of VEDIVOCE, while ATTI, checked after
    // the loop, puts them behind it. The clipboard form can't be built by simply appending the two
    // fields to the created ones.
    for (DocTable table : {DocTable::FORMALITA, DocTable::SPESE}) {
        const QStringList names = namesOf(layoutOf(table).fieldsOf(TableLayout::Form::Clipboard));
        EXPECT_EQ(names.mid(names.size() - 3), QStringList({"ARCHIVIOPATH", "TIPOORIGINE", "VEDIVOCE"}));
        EXPECT_EQ(namesOf(layoutOf(table).fieldsOf(TableLayout::Form::Created)).last(), "VEDIVOCE");
    }
    const QStringList atti = namesOf(layoutOf(DocTable::ATTI).fieldsOf(TableLayout::Form::Clipboard));
    EXPECT_EQ(atti.mid(atti.size() - 3), QStringList({"VEDIVOCE", "ARCHIVIOPATH", "TIPOORIGINE"}));
}

TEST(TableLayout, TwelveSectionTablesHaveAClipboardForm)
{
    QStringList withClipboard;
    for (const TableLayout &layout : documentLayouts()) {
        if (layout.hasClipboardForm())
            withClipboard << layout.name;
    }
    // The names come in the order of documentLayouts(), so the list also fixes the relative order
    // of these tables.
    EXPECT_EQ(withClipboard,
        QStringList({"IPOCATASTALE", "URBANISTICA", "ATTI", "CERTIFICAZIONI", "ALTRO", "SERVITU", "SOPRALLUOGHI",
            "DOCFOTO", "STATOPOSSESSO", "FORMALITA", "GIUDIZICONFORMITA", "SPESE"}));
}

TEST(TableLayout, NamesAndFilesAreFoundInAnyCase)
{
    ASSERT_NE(findLayout("immobili"), nullptr);
    EXPECT_EQ(findLayout("immobili")->table, DocTable::IMMOBILI);
    // The table name and the file name may differ: PERIZIA is kept in "RELAZIONE STANDARD.XML", so
    // one can't be derived from the other.
    ASSERT_NE(findLayout("perizia"), nullptr);
    EXPECT_STREQ(findLayout("perizia")->fileName, "RELAZIONE STANDARD.XML");
    EXPECT_STREQ(layoutOf(DocTable::MCA).fileName, "MCA.XML");
    ASSERT_NE(layoutOf(DocTable::ATTI).findField("note"), nullptr);
    EXPECT_EQ(layoutOf(DocTable::ATTI).findField("note")->type, ftWideString);
    EXPECT_EQ(layoutOf(DocTable::ATTI).findField("note")->size, 200);
    // One file for each of the 36 layouts, including the three that documentLayouts() leaves out.
    EXPECT_EQ(documentTableFileNames().size(), 36);
    EXPECT_TRUE(isDocumentTableFile("relazione standard.xml"));
    EXPECT_TRUE(isDocumentTableFile("ValoriCaratteristiche.cds"));
    // Photos and spreadsheets live in the same document but are not tables, so they must not be
    // recognised as such.
    EXPECT_FALSE(isDocumentTableFile("$DOC$001.JPG"));
    EXPECT_FALSE(isDocumentTableFile("STIMALIBERA1.xlsx"));
}

TEST(TableLayout, TheWindowLoadsItsTablesInOrderWithTheirIndexes)
{
    QStringList tabelle;
    QStringList indici;
    for (const TableLayout *layout : windowLayouts()) {
        tabelle << layout->name;
        for (const IndexLayout &i : layout->indexes) {
            // Writes an index as table, name and fields, followed by its flags, for example "LOTTI
            // PrimaryIndex ORDINE;IDUNICO primary unique". An index without flags ends after its
            // fields.
            indici << QString("%1 %2 %3%4%5")
                          .arg(layout->name, i.name, i.fields)
                          .arg(i.primary ? " primary" : "")
                          .arg(i.unique ? " unique" : "");
        }
    }
    EXPECT_EQ(tabelle,
        QStringList({"DATI", "IMPOSTAZIONISTAMPA", "LOTTI", "IMMOBILI", "DATICATASTALI", "SOGGETTI", "PERIZIA",
            "IPOCATASTALE", "URBANISTICA", "ATTI", "CERTIFICAZIONI", "ALTRO", "SERVITU", "SOPRALLUOGHI", "SUPERFICI",
            "COEFFICIENTI", "DOCFOTO", "VINCOLI", "PROFESSIONISTA", "MCA", "VALORICARATTERISTICHE", "STATOPOSSESSO",
            "FORMALITA", "GIUDIZICONFORMITA", "ONERIREGOLARIZZAZIONE", "SPESE"}));
    // The two endings differ only in the primary flag. Several tables have a PrimaryIndex that is
    // unique but not marked primary, and the difference is kept on purpose in the expected list.
    const QString perImmobile = " PrimaryIndex IDIMMOBILE;ORDINE;IDUNICO primary unique";
    const QString perImmobileUnivoco = " PrimaryIndex IDIMMOBILE;ORDINE;IDUNICO unique";
    // DATI, IMPOSTAZIONISTAMPA and PROFESSIONISTA have no index and so don't appear. Every index
    // marked unique ends with IDUNICO, so two rows with the same ORDINE can still both be stored.
    EXPECT_EQ(indici,
        QStringList({"LOTTI PrimaryIndex ORDINE;IDUNICO primary unique", "LOTTI CodIndex IDUNICO",
            "IMMOBILI PrimaryIndex ORDINE;IDUNICO primary unique", "IMMOBILI CodIndex IDUNICO",
            "IMMOBILI LottoIndex IDLOTTO;ORDINE;IDUNICO", "DATICATASTALI" + perImmobileUnivoco,
            "SOGGETTI PrimaryIndex COGNOME-RAGSOC;NOME;IDUNICO primary unique", "SOGGETTI CodIndex IDUNICO",
            "PERIZIA PrimaryIndex PADRE;ORDINE;IDUNICO unique", "PERIZIA CodIndex IDUNICO unique",
            "IPOCATASTALE PrimaryIndex IDIMMOBILE;TIPO;ORDINE;IDUNICO primary unique", "URBANISTICA" + perImmobile,
            "ATTI" + perImmobile, "CERTIFICAZIONI" + perImmobile, "ALTRO" + perImmobile, "SERVITU" + perImmobile,
            "SOPRALLUOGHI" + perImmobileUnivoco, "SUPERFICI" + perImmobileUnivoco, "COEFFICIENTI" + perImmobileUnivoco,
            "DOCFOTO" + perImmobile, "VINCOLI" + perImmobile, "MCA" + perImmobile,
            "VALORICARATTERISTICHE PrimaryIndex TIPO;IDUNICO primary unique", "STATOPOSSESSO" + perImmobile,
            "FORMALITA" + perImmobile, "GIUDIZICONFORMITA" + perImmobile,
            "ONERIREGOLARIZZAZIONE PrimaryIndex IDIMMOBILE;IDGIUDIZIO;ORDINE;IDUNICO primary unique",
            "SPESE PrimaryIndex IDIMMOBILE;TIPO;ORDINE;IDUNICO primary unique"}));
}

TEST(TableLayout, TheReportTreeLevelTableAndAttachmentsIndexHaveTheirLayouts)
{
    struct Caso {
        DocTable table;
        const char *file;
        QStringList fields;
        PacketFormat form;
    };
    for (const Caso &c :
        {Caso {DocTable::PERIZIA, "RELAZIONE STANDARD.XML",
             {"IDUNICO", "PADRE", "ORDINE", "TIPONODO", "DESCRIZIONE", "TESTO", "DASTAMPARE", "CODARTICOLO"},
             PacketFormat::Default},
            Caso {DocTable::VALORICARATTERISTICHE, "VALORICARATTERISTICHE.CDS",
                {"TIPO", "ORDINE", "IDUNICO", "DESCRIZIONE", "VALORE"}, PacketFormat::Default},
            Caso {DocTable::ALLEGATI, "ALLEGATI.XML",
                {"CAPITOLO", "PARAGRAFO", "IDUNICO", "TIPO", "TIPODESCRIZIONE", "DESCRIZIONE", "PAGINAINTERA", "ID"},
                PacketFormat::XmlUtf8}}) {
        const TableLayout &layout = layoutOf(c.table);
        // Adds the table name to any failure in the loop, which otherwise would not tell which
        // case it came from.
        SCOPED_TRACE(layout.name);
        EXPECT_STREQ(layout.fileName, c.file);
        EXPECT_EQ(namesOf(layout.fieldsOf(TableLayout::Form::Loaded)), c.fields);
        EXPECT_EQ(layout.form, c.form);
    }
    // ALLEGATI has a layout and a primary index but is not among the tables the window loads.
    EXPECT_FALSE(layoutOf(DocTable::ALLEGATI).loadedByWindow());
    EXPECT_STREQ(layoutOf(DocTable::ALLEGATI).primaryIndex()->fields, "CAPITOLO;PARAGRAFO;IDUNICO");
    // The shorter list leaves out three layouts that allDocumentLayouts() includes.
    EXPECT_EQ(documentLayouts().size(), 33u);
    EXPECT_EQ(allDocumentLayouts().size(), 36u);
}

TEST(TableLayout, DefineFieldsReplacesWhatTheDataSetHad)
{
    ClientDataSet d;
    // An unrelated field placed first, to show that the definitions are cleared before the new
    // ones are added.
    d.addField("VECCHIO", ftInteger);
    // ALTRO is one of the tables with a clipboard form, which is why ARCHIVIOPATH must be there.
    // The count of 11 would be 12 if the old field had stayed.
    defineFields(d, layoutOf(DocTable::ALTRO), TableLayout::Form::Clipboard);
    EXPECT_EQ(d.fieldCount(), 11);
    EXPECT_EQ(d.findField("VECCHIO"), nullptr);
    EXPECT_EQ(d.fieldByName("ARCHIVIOPATH").size(), 255);
}

} // namespace
