#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString typeName(FieldType type)
{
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
    return {};
}

QStringList goldenLines()
{
    QFile file(sourcePath("tests/fixtures/store/document_layouts.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)) {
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
    ASSERT_EQ(actual.size(), golden.size());
    for (qsizetype i = 0; i < golden.size(); ++i)
        EXPECT_EQ(actual[i], golden[i]) << "line " << i;
}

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
    EXPECT_EQ(namesOf(loaded).mid(26),
        QStringList({"STAMPAFORMULESUP", "STAMPAVALORECAT", "STAMPAVALOREOMI", "STAMPAVALOREVAM"}));
    EXPECT_EQ(namesOf(layoutOf(DocTable::IMMOBILI).fieldsOf(TableLayout::Form::Loaded)).last(), "INPUTPERC");
}

TEST(TableLayout, ClipboardFieldsGoBeforeVediVoceInFormalitaAndSpese)
{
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
    EXPECT_EQ(withClipboard,
        QStringList({"IPOCATASTALE", "URBANISTICA", "ATTI", "CERTIFICAZIONI", "ALTRO", "SERVITU", "SOPRALLUOGHI",
            "DOCFOTO", "STATOPOSSESSO", "FORMALITA", "GIUDIZICONFORMITA", "SPESE"}));
}

TEST(TableLayout, NamesAndFilesAreFoundInAnyCase)
{
    ASSERT_NE(findLayout("immobili"), nullptr);
    EXPECT_EQ(findLayout("immobili")->table, DocTable::IMMOBILI);
    EXPECT_EQ(findLayout("PERIZIA"), nullptr);
    EXPECT_STREQ(layoutOf(DocTable::MCA).fileName, "MCA.XML");
    ASSERT_NE(layoutOf(DocTable::ATTI).findField("note"), nullptr);
    EXPECT_EQ(layoutOf(DocTable::ATTI).findField("note")->type, ftWideString);
    EXPECT_EQ(layoutOf(DocTable::ATTI).findField("note")->size, 200);
    EXPECT_EQ(documentTableFileNames().size(), 36);
    EXPECT_TRUE(isDocumentTableFile("relazione standard.xml"));
    EXPECT_TRUE(isDocumentTableFile("ValoriCaratteristiche.cds"));
    EXPECT_FALSE(isDocumentTableFile("$DOC$001.JPG"));
    EXPECT_FALSE(isDocumentTableFile("STIMALIBERA1.xlsx"));
}

TEST(TableLayout, DefineFieldsReplacesWhatTheDataSetHad)
{
    ClientDataSet d;
    d.addField("VECCHIO", ftInteger);
    defineFields(d, layoutOf(DocTable::ALTRO), TableLayout::Form::Clipboard);
    EXPECT_EQ(d.fieldCount(), 11);
    EXPECT_EQ(d.findField("VECCHIO"), nullptr);
    EXPECT_EQ(d.fieldByName("ARCHIVIOPATH").size(), 255);
}

} // namespace
