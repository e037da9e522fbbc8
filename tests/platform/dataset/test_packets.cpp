/*
 * Saves small datasets to packets, loads the result into a second dataset and compares the two.
 * The round trip tests run once for each packet form and stay in memory. The file name tests write
 * into a temporary folder and look at how the content begins, because there the name alone picks
 * the form.
 */
#include "datasettestutil.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <gtest/gtest.h>

using namespace datasettest;

namespace {

// A table with every field type and rows that exercise nulls, decimals, dates, blobs and texts.
void buildEveryType(ClientDataSet &ds)
{
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("NUMERO"), ftInteger);
    ds.addField(QStringLiteral("COGNOME-RAGSOC"), ftWideString, 100);
    ds.addField(QStringLiteral("CODICE"), ftString, 20);
    ds.addField(QStringLiteral("IMPORTO"), ftBCD, 2);
    ds.addField(QStringLiteral("QUOTA"), ftBCD, 0);
    ds.addField(QStringLiteral("COEFF"), ftBCD, 4);
    ds.addField(QStringLiteral("VALORE"), ftFloat);
    ds.addField(QStringLiteral("FLAG"), ftBoolean);
    ds.addField(QStringLiteral("DATA"), ftDate);
    ds.addField(QStringLiteral("TESTO"), ftMemo);
    ds.addField(QStringLiteral("NOTE"), ftWideMemo);
    ds.addField(QStringLiteral("DATI"), ftBlob);
    ds.addField(QStringLiteral("FOTO"), ftGraphic);
    ds.createDataSet();
    // Holds each byte value once, 0 to 255, so the blob carries zero bytes, control codes and
    // sequences that are not valid UTF-8, which the text forms must bring back too.
    QByteArray every(256, '\0');
    for (int i = 0; i < 256; ++i)
        every[i] = char(i);
    // The texts hold characters that XML has to escape, an emoji that takes two UTF-16 units, and
    // both CR LF and bare LF, which an XML reader folds into one unless they are escaped. 0.1 has
    // no exact binary form, so a text form must write enough digits to give back the same double.
    addRow(ds,
        {{"NUMERO", -2147483647}, {"COGNOME-RAGSOC", QStringLiteral("Città & \"Figli\" <srl> ñ € 漢字 😀")},
            {"CODICE", QStringLiteral("àèìòù€")}, {"IMPORTO", 1234567.89}, {"QUOTA", 3}, {"COEFF", -0.1234},
            {"VALORE", 0.1}, {"FLAG", true}, {"DATA", QDate(1899, 12, 30)},
            {"TESTO", QStringLiteral("riga 1\r\nriga 2\tè")}, {"NOTE", QStringLiteral("uno\r\ndue\nträ 😀")},
            {"DATI", every}, {"FOTO", QByteArray("\xFF\xD8\xFF\xE0", 4)}});
    // FLAG is false and IMPORTO is 0 while fields such as QUOTA stay unset, so a form that
    // confuses zero or false with null is caught.
    addRow(ds, {{"FLAG", false}, {"IMPORTO", 0}, {"COGNOME-RAGSOC", QString()}});
    addRow(ds, {{"IDUNICO", 7}, {"DATA", QDate(2024, 2, 29)}, {"VALORE", -1.5e300}});
}

// Leaves both cursors at the end. The fields and row counts are asserted first because the loop
// takes its limits from the first table alone. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void expectSameTable(ClientDataSet &a, ClientDataSet &b)
{
    ASSERT_EQ(a.fieldDefs(), b.fieldDefs());
    ASSERT_EQ(a.recordCount(), b.recordCount());
    EXPECT_EQ(a.autoIncValue(), b.autoIncValue());
    a.first();
    b.first();
    for (; !a.eof(); a.next(), b.next()) {
        for (int i = 0; i < a.fieldCount(); ++i) {
            EXPECT_EQ(a.field(i).isNull(), b.field(i).isNull()) << a.field(i).name().toStdString();
            EXPECT_EQ(a.field(i).value(), b.field(i).value())
                << a.field(i).name().toStdString() << " row " << a.recNo();
        }
    }
}

struct FormatCase {
    const char *name;
    PacketFormat format;
};
VALTOR_PRINT_CASE_NAME(FormatCase)

class RoundTripTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(RoundTripTest, EveryTypeComesBackTheSame)
{
    ClientDataSet original;
    buildEveryType(original);
    const QByteArray bytes = original.saveToBytes(GetParam().format);
    ClientDataSet loaded;
    loaded.loadFromBytes(bytes);
    expectSameTable(original, loaded);
    // The same table gives the same file every time.
    EXPECT_EQ(loaded.saveToBytes(GetParam().format), bytes);
}

// A value that starts with U+FEFF keeps it: it is text of the value, not a byte order mark of the file.
TEST_P(RoundTripTest, ATextStartingWithAByteOrderMarkKeepsIt)
{
    ClientDataSet original;
    original.addField(QStringLiteral("TESTO"), ftWideString, 50);
    original.addField(QStringLiteral("NOTE"), ftWideMemo);
    original.createDataSet();
    // In UTF-8 the mark becomes the bytes EF BB BF, which a decoder run on a single value may
    // drop.
    const QString cValore = QString(QChar(0xFEFF)) + QStringLiteral("colo paesaggistico");
    original.append();
    original.fieldByName(QStringLiteral("TESTO")).setAsString(cValore);
    original.fieldByName(QStringLiteral("NOTE")).setAsString(cValore);
    original.post();
    ClientDataSet loaded;
    loaded.loadFromBytes(original.saveToBytes(GetParam().format));
    loaded.first();
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("TESTO")).asString(), cValore);
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("NOTE")).asString(), cValore);
}

INSTANTIATE_TEST_SUITE_P(Forms, RoundTripTest,
    ::testing::Values(FormatCase {"Binary", PacketFormat::Binary}, FormatCase {"Xml", PacketFormat::Xml},
        FormatCase {"XmlUtf8", PacketFormat::XmlUtf8}),
    [](const auto &info) { return std::string(info.param.name); });

struct DefaultFormCase {
    const char *name;
    const char *file;
    bool xml;
};
VALTOR_PRINT_CASE_NAME(DefaultFormCase)

class DefaultFormTest : public ::testing::TestWithParam<DefaultFormCase> { };

TEST_P(DefaultFormTest, DefaultFormFollowsTheFileName)
{
    TempFolder folder;
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.createDataSet();
    addRow(ds, {{"ID", 1}});
    const QString path = folder.filePath(QString::fromLatin1(GetParam().file));
    ds.saveToFile(path);
    const QByteArray content = folder.read(QString::fromLatin1(GetParam().file));
    EXPECT_EQ(content.startsWith("<?xml"), GetParam().xml);
    // The form picked by name is the XML one that does not declare UTF-8.
    if (GetParam().xml) {
        EXPECT_FALSE(content.contains("encoding=\"UTF-8\""));
    }
    ClientDataSet loaded;
    loaded.loadFromFile(path);
    // Read without a call to first(), so the load itself must leave the cursor on a row.
    EXPECT_EQ(loaded.fieldByName(QStringLiteral("ID")).asInteger(), 1);
}

// Only the last extension counts, in any letter case: DATI.XML.BAK ends in BAK and is therefore
// not saved as XML.
INSTANTIATE_TEST_SUITE_P(Names, DefaultFormTest,
    ::testing::Values(DefaultFormCase {"UpperXml", "DATI.XML", true}, DefaultFormCase {"LowerXml", "dati.xml", true},
        DefaultFormCase {"MixedXml", "Relazione Standard.Xml", true},
        DefaultFormCase {"Cds", "VALORICARATTERISTICHE.CDS", false},
        DefaultFormCase {"XmlInsideName", "DATI.XML.BAK", false}, DefaultFormCase {"NoExtension", "TABELLA", false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
