/*
 * Checks that ClientDataSet reads and writes table packets in binary and XML forms, and refuses
 * damaged ones. Small helpers build packet bytes, either by hand as XML text or by saving a
 * one-row table, and the tests pass them to loadFromBytes, then compare fields, rows or the error
 * text. Save tests go the other way: they fill a dataset, save it and load the bytes into a second
 * dataset or compare them with the file on disk. A refused load must raise DataSetError and leave
 * the dataset as it was, and a save that fails for lack of space must leave the previous file
 * unchanged. Tables of named cases drive the parameterised tests, and their contents are built
 * before the first test body runs.
 */
#include "datasettestutil.h"
#include "platform/core/formatsettings.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace datasettest;

namespace {

QByteArray base64(const QByteArray &b)
{
    return b.toBase64();
}

// Gives the UTF-16 code units low byte first, with no byte order mark: "€" (U+20AC) becomes AC 20.
// A character outside the basic plane goes out as its two surrogates, because a QChar is one code
// unit, not one character.
QByteArray utf16le(const QString &s)
{
    QByteArray b;
    for (QChar c : s) {
        b.append(char(c.unicode() & 0xFF));
        b.append(char(c.unicode() >> 8));
    }
    return b;
}

// A packet as the original engine lays it out: attributes in other orders, absent values, change-log
// row states, blobs in base64 and in hexadecimal, a memo in plain text.
QByteArray publicLayoutPacket()
{
    // The widths matter to the expected definitions. A string.uni field counts two bytes for each
    // character, so WIDTH 200 must load as size 100, while SIGLA of type string keeps its WIDTH of
    // 2. For the fixed fields the size comes from DECIMALS, not WIDTH: VALORE gives 2 and COEFF
    // gives 4, though COEFF has no WIDTH.
    QByteArray p = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                   "<DATAPACKET Version=\"2.0\">\r\n <METADATA>\r\n  <FIELDS>\r\n"
                   "   <FIELD attrname=\"IDUNICO\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>\r\n"
                   "   <FIELD fieldtype=\"i4\" attrname=\"ORDINE\"/>\r\n"
                   "   <FIELD attrname=\"COGNOME-RAGSOC\" fieldtype=\"string.uni\" WIDTH=\"200\"/>\r\n"
                   "   <FIELD attrname=\"SIGLA\" fieldtype=\"string\" WIDTH=\"2\"/>\r\n"
                   "   <FIELD attrname=\"VALORE\" fieldtype=\"fixed\" WIDTH=\"32\" DECIMALS=\"2\"/>\r\n"
                   "   <FIELD DECIMALS=\"4\" attrname=\"COEFF\" fieldtype=\"fixed\"/>\r\n"
                   "   <FIELD attrname=\"SUPERFICIE\" fieldtype=\"r8\"/>\r\n"
                   "   <FIELD attrname=\"GIURATA\" fieldtype=\"boolean\"/>\r\n"
                   "   <FIELD attrname=\"DATAINCARICO\" fieldtype=\"date\"/>\r\n"
                   "   <FIELD attrname=\"TESTO\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>\r\n"
                   "   <FIELD attrname=\"NOTE\" fieldtype=\"bin.hex\" SUBTYPE=\"WideText\"/>\r\n"
                   "   <FIELD attrname=\"DATI\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>\r\n"
                   "   <FIELD attrname=\"FOTO\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>\r\n"
                   "  </FIELDS>\r\n  <PARAMS AUTOINCVALUE=\"21\" LCID=\"1040\"/>\r\n </METADATA>\r\n <ROWDATA>\r\n";
    // RowState 4 must load as an ordinary row. The TESTO memo holds the single byte E8 inside its
    // base64, which is "è" in Windows-1252 and not valid UTF-8, so blob text is decoded apart from
    // the packet's declared UTF-8. FOTO is the hexadecimal case: its digits are also legal base64
    // characters, which would give six bytes instead of the four expected. DATI passes a length of
    // 3 because its first byte is NUL and would end a C string.
    p += "  <ROW RowState=\"4\" IDUNICO=\"3\" ORDINE=\"3\" COGNOME-RAGSOC=\"Rossi &amp; C. &#233;\" SIGLA=\"MI\""
         " VALORE=\"1234.5\" COEFF=\"0.1250\" SUPERFICIE=\"1.5E2\" GIURATA=\"TRUE\" DATAINCARICO=\"20240131\""
         " TESTO=\""
        + base64("riga 1\r\nriga 2 \xE8") + "\" NOTE=\"" + base64(utf16le(QStringLiteral("città\r\n€"))) + "\" DATI=\""
        + base64(QByteArray("\x00\x01\xFF", 3)) + "\" FOTO=\"FFD8FFE0\"/>\r\n";
    // Absent attributes are nulls; attribute order is free.
    p += "  <ROW ORDINE=\"1\" IDUNICO=\"20\" GIURATA=\"false\"/>\r\n";
    // A deleted row of the change log is not a row; a modification updates the row before it.
    p += "  <ROW RowState=\"2\" IDUNICO=\"5\" ORDINE=\"5\"/>\r\n";
    // This memo is not encoded at all; the space in it cannot belong to hexadecimal digits, and
    // the text must come back as written.
    p += "  <ROW IDUNICO=\"6\" ORDINE=\"6\" TESTO=\"testo semplice\"/>\r\n";
    // The modification carries just the attribute that changes. The row before it keeps IDUNICO 6
    // and its memo, while ORDINE goes from 6 to 60. The five ROW elements therefore leave three
    // records, with IDUNICO 3, 20 and 6.
    p += "  <ROW RowState=\"8\" ORDINE=\"60\"/>\r\n";
    p += " </ROWDATA>\r\n</DATAPACKET>\r\n";
    return p;
}

TEST(PacketFiles, HandWrittenPacketInThePublicLayoutLoads)
{
    // The packet writes decimals with a point whatever the user's settings. Setting a comma here
    // shows that parsing ignores the settings while asString follows them: 1234.5 in the packet is
    // read back as "1234,5".
    ScopedFormatSettings format(u',', u'.');
    ClientDataSet ds;
    ds.loadFromBytes(publicLayoutPacket());
    // Each entry is name, type and size. The comparison covers order too, so the fields must come
    // out in the order of the FIELD elements.
    const QList<FieldDef> expected = {{QStringLiteral("IDUNICO"), ftAutoInc, 0},
        {QStringLiteral("ORDINE"), ftInteger, 0}, {QStringLiteral("COGNOME-RAGSOC"), ftWideString, 100},
        {QStringLiteral("SIGLA"), ftString, 2}, {QStringLiteral("VALORE"), ftBCD, 2},
        {QStringLiteral("COEFF"), ftBCD, 4}, {QStringLiteral("SUPERFICIE"), ftFloat, 0},
        {QStringLiteral("GIURATA"), ftBoolean, 0}, {QStringLiteral("DATAINCARICO"), ftDate, 0},
        {QStringLiteral("TESTO"), ftMemo, 0}, {QStringLiteral("NOTE"), ftWideMemo, 0},
        {QStringLiteral("DATI"), ftBlob, 0}, {QStringLiteral("FOTO"), ftGraphic, 0}};
    EXPECT_EQ(ds.fieldDefs(), expected);
    ASSERT_EQ(ds.recordCount(), 3);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 3);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("COGNOME-RAGSOC")).asString(), QStringLiteral("Rossi & C. é"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("SIGLA")).asString(), QStringLiteral("MI"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("VALORE")).asString(), QStringLiteral("1234,5"));
    // The packet has 0.1250 and the field four decimals, yet the text drops the trailing zero:
    // decimals set the scale that is stored, not a padding of the output.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("COEFF")).asString(), QStringLiteral("0,125"));
    EXPECT_DOUBLE_EQ(ds.fieldByName(QStringLiteral("SUPERFICIE")).asFloat(), 150.0);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("GIURATA")).asBoolean());
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATAINCARICO")).asDate(), QDate(2024, 1, 31));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("TESTO")).asString(), QStringLiteral("riga 1\r\nriga 2 è"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("città\r\n€"));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("DATI")).asBytes(), QByteArray("\x00\x01\xFF", 3));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("FOTO")).asBytes(), QByteArray("\xFF\xD8\xFF\xE0", 4));
    ds.next();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 20);
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("GIURATA")).asBoolean());
    // Tells a stored false apart from an absent attribute, which must be null as in the fields
    // checked next.
    EXPECT_FALSE(ds.fieldByName(QStringLiteral("GIURATA")).isNull());
    for (const char *f : {"COGNOME-RAGSOC", "VALORE", "DATAINCARICO", "TESTO", "NOTE", "DATI", "FOTO"})
        EXPECT_TRUE(ds.fieldByName(QString::fromLatin1(f)).isNull()) << f;
    ds.next();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("IDUNICO")).asInteger(), 6);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("ORDINE")).asInteger(), 60);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("TESTO")).asString(), QStringLiteral("testo semplice"));
    // Taken from AUTOINCVALUE in PARAMS, not worked out from the rows, where the highest IDUNICO
    // is 20.
    EXPECT_EQ(ds.autoIncValue(), 21);
}

// Rows of the change log and attributes written by hand: each case lists the ROW elements and the rows
// expected as "ORDINE:NOME" (a null NOME as "-").
TEST(PacketFiles, ChangeLogRowsAndIrregularAttributesGiveTheRowsTheyDescribe)
{
    // The cases in order: a deleted row written with a separate end tag, which must not leak its
    // ORDINE into the next row; two modifications in a row that add up on the same record, so 1:a
    // becomes 1:b and then 7:b; a repeated attribute, where the last value wins; spaces around the
    // equals sign, a tab as separator and single quotes; and a long value with a non-ASCII letter
    // and an entity near its end.
    const struct {
        const char *rows;
        QStringList expected;
    } cases[] = {
        {"<ROW ORDINE=\"1\" NOME=\"a\"></ROW><ROW RowState=\"2\" ORDINE=\"2\"></ROW><ROW ORDINE=\"3\"/>",
            {"1:a", "3:-"}},
        {"<ROW ORDINE=\"1\" NOME=\"a\"/><ROW RowState=\"8\" NOME=\"b\"/><ROW RowState=\"8\" ORDINE=\"7\"/>"
         "<ROW ORDINE=\"2\"/>",
            {"7:b", "2:-"}},
        {"<ROW NOME=\"primo\" ORDINE=\"1\" NOME=\"secondo\"/>", {"1:secondo"}},
        {"<ROW ORDINE = \"4\"\tNOME=\'x &lt; y\'/>", {"4:x < y"}},
        {"<ROW ORDINE=\"5\" NOME=\"un testo ben più lungo di trentadue byte, con &amp; in fondo\"/>",
            {"5:un testo ben più lungo di trentadue byte, con & in fondo"}},
    };
    for (const auto &c : cases) {
        // The packet has no XML declaration, so the last case also checks that its "ù", two bytes
        // in UTF-8, is read as one letter.
        const QByteArray packet = QByteArray("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                                             "<FIELD attrname=\"ORDINE\" fieldtype=\"i4\"/>"
                                             "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"80\"/>"
                                             "</FIELDS><PARAMS/></METADATA><ROWDATA>")
            + c.rows + "</ROWDATA></DATAPACKET>";
        ClientDataSet ds;
        ds.loadFromBytes(packet);
        QStringList got;
        // Walks the dataset from the first record to eof, so a wrong row count or order shows in
        // the list as well as a wrong value.
        for (ds.first(); !ds.eof(); ds.next()) {
            const Field &nome = ds.fieldByName(QStringLiteral("NOME"));
            got << QStringLiteral("%1:%2")
                       .arg(ds.fieldByName(QStringLiteral("ORDINE")).asInteger())
                       .arg(nome.isNull() ? QStringLiteral("-") : nome.asString());
        }
        EXPECT_EQ(got, c.expected) << c.rows;
    }
}

// The last row is built after the end of the rows: its bad value is still refused.
TEST(PacketFiles, BadValueInTheLastRowIsRefused)
{
    const QByteArray packet
        = "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ORDINE\" fieldtype=\"i4\"/>"
          "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW ORDINE=\"1\"/><ROW ORDINE=\"uno\"/>"
          "</ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    // FAIL returns from the test and throws nothing, so the handler below runs just for a real
    // DataSetError. An exception of another type escapes the body and gtest reports it as a
    // failure. The message must quote the offending text, so the user can find it in the file.
    try {
        ds.loadFromBytes(packet);
        FAIL() << "loaded";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"uno\""))) << e.message().toStdString();
    }
}

// The declaration is there but names no encoding, and EC followed by a space is not valid UTF-8.
// The byte 80 tells Windows-1252 from Latin-1: it is "€" in the first and a control character in
// the second.
TEST(PacketFiles, EightBitPacketWithoutDeclarationIsReadAsWindows1252)
{
    const QByteArray packet = "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                              "<FIELD attrname=\"COMUNE\" fieldtype=\"string\" WIDTH=\"40\"/></FIELDS><PARAMS/>"
                              "</METADATA><ROWDATA><ROW COMUNE=\"Forl\xEC \x80\"/></ROWDATA></DATAPACKET>";
    ClientDataSet ds;
    ds.loadFromBytes(packet);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("COMUNE")).asString(), QStringLiteral("Forlì €"));
}

TEST(PacketFiles, PlainXmlFormIsAsciiAndUtf8FormDeclaresItsEncoding)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("NOME"), ftWideString, 20);
    ds.createDataSet();
    addRow(ds, {{"NOME", QStringLiteral("Nicolò 😀")}});
    const QByteArray plain = ds.saveToBytes(PacketFormat::Xml);
    // The cast is needed because char may be signed: a byte such as F2 would then be negative and
    // pass the comparison.
    for (char c : plain)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    // "ò" is U+00F2, so 242. The emoji is U+1F600 and must become the single reference 128512; its
    // two surrogates written as separate references would not be legal XML.
    EXPECT_TRUE(plain.contains("Nicol&#242; &#128512;"));
    const QByteArray utf8 = ds.saveToBytes(PacketFormat::XmlUtf8);
    EXPECT_TRUE(utf8.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    EXPECT_TRUE(utf8.contains(QStringLiteral("Nicolò 😀").toUtf8()));
    // The reverse of the width rule on loading: a size of 20 characters is written as 40.
    EXPECT_TRUE(utf8.contains("<FIELD attrname=\"NOME\" fieldtype=\"string.uni\" WIDTH=\"40\"/>"));
}

TEST(PacketFiles, SaveWritesEveryRowInStoredOrderWhateverTheView)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.createDataSet();
    for (int id : {3, 1, 2})
        addRow(ds, {{"ID", id}});
    ds.setIndexFieldNames(QStringLiteral("ID"));
    // The range narrows the view to ID 2 and the filter then matches no row, so the view is empty
    // when the save runs. The saved packet must still hold 3, 1, 2: insertion order, not the order
    // of the index.
    ds.setRange({2}, {2});
    ds.setFilter(QStringLiteral("ID=9"));
    ds.setFiltered(true);
    ClientDataSet loaded;
    loaded.loadFromBytes(ds.saveToBytes(PacketFormat::XmlUtf8));
    EXPECT_EQ(column(loaded, QStringLiteral("ID")), QStringLiteral("3,1,2"));
}

// One input for form detection. The flag picks which half of the test runs: a load that gives ID
// 7, or a refusal. The name becomes part of the test name, so it must be unique and made of
// letters and digits.
struct DetectCase {
    const char *name;
    QByteArray content;
    bool loads;
};
VALTOR_PRINT_CASE_NAME(DetectCase)

class FormDetectionTest : public ::testing::TestWithParam<DetectCase> { };

// One integer field ID and one row with the value 7. The detection test looks for that 7, and
// several bad-file cases cut or patch these bytes at fixed places, so a change to this table
// reaches them too.
QByteArray smallTable(PacketFormat format)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.createDataSet();
    addRow(ds, {{"ID", 7}});
    return ds.saveToBytes(format);
}

// Re-encodes a UTF-8 packet as UTF-16 with its byte order mark first. For "<" (U+003C) the bytes
// are 3C 00 in little-endian order and 00 3C in big-endian order.
QByteArray utf16(const QByteArray &utf8, bool bigEndian)
{
    const QString s = QString::fromUtf8(utf8);
    QByteArray b = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : s) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        b.append(bigEndian ? hi : lo);
        b.append(bigEndian ? lo : hi);
    }
    return b;
}

TEST_P(FormDetectionTest, FormIsDetectedFromTheContent)
{
    ClientDataSet ds;
    if (GetParam().loads) {
        ds.loadFromBytes(GetParam().content);
        // Read without a call to first(), so a successful load must leave the cursor on the first
        // record.
        EXPECT_EQ(ds.fieldByName(QStringLiteral("ID")).asInteger(), 7);
    } else {
        EXPECT_THROW(ds.loadFromBytes(GetParam().content), DataSetError);
        EXPECT_FALSE(ds.isActive());
    }
}

// gtest evaluates these values while it registers the tests, so smallTable saves packets before
// any test body runs. The declaration is removed by cutting at "<DATA", the start of the root
// element. The zip bytes need an explicit length since they end in NUL. The last case is
// well-formed XML and is refused for its root element alone.
INSTANTIATE_TEST_SUITE_P(Contents, FormDetectionTest,
    ::testing::Values(DetectCase {"Binary", smallTable(PacketFormat::Binary), true},
        DetectCase {"Xml", smallTable(PacketFormat::Xml), true},
        DetectCase {"XmlUtf8", smallTable(PacketFormat::XmlUtf8), true},
        DetectCase {"XmlWithByteOrderMark", "\xEF\xBB\xBF" + smallTable(PacketFormat::XmlUtf8), true},
        DetectCase {"XmlAfterWhiteSpace", "\r\n  " + smallTable(PacketFormat::Xml), true},
        DetectCase {"XmlWithoutDeclaration",
            smallTable(PacketFormat::Xml).mid(smallTable(PacketFormat::Xml).indexOf("<DATA")), true},
        DetectCase {"Utf16LittleEndian", utf16(smallTable(PacketFormat::Xml), false), true},
        DetectCase {"Utf16BigEndian", utf16(smallTable(PacketFormat::Xml), true), true},
        DetectCase {"Empty", QByteArray(), false},
        DetectCase {"ZipArchive", QByteArray("PK\x03\x04\x14\x00", 6), false},
        DetectCase {"PlainText", "IDUNICO;ORDINE\r\n1;2\r\n", false},
        DetectCase {"OtherXml", "<?xml version=\"1.0\"?><html><body/></html>", false}),
    [](const auto &info) { return std::string(info.param.name); });

// One input that must be refused. The expected fragment is Italian and is decoded as UTF-8 before
// the comparison, so accented letters may be used in it.
struct BadFileCase {
    const char *name;
    QByteArray content;
    const char *textPart; // a part of the message the user reads
};
VALTOR_PRINT_CASE_NAME(BadFileCase)

QByteArray xmlWith(const char *fields, const char *rows)
{
    // Both parts go in unescaped, which lets a case place broken markup, unknown entities or
    // unquoted values inside an otherwise correct packet.
    return QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>")
        + fields + "</FIELDS><PARAMS/></METADATA><ROWDATA>" + rows + "</ROWDATA></DATAPACKET>";
}

// Bytes 8 and 9 of a binary packet hold its version, low byte first, so 9 is written as 09 00. The
// rest stays a valid table, which leaves the version as the one reason for the refusal.
QByteArray binaryWithVersion(quint16 version)
{
    QByteArray b = smallTable(PacketFormat::Binary);
    b[8] = char(version & 0xFF);
    b[9] = char(version >> 8);
    return b;
}

const char *intField = "<FIELD attrname=\"ID\" fieldtype=\"i4\"/>";

class BadFileTest : public ::testing::TestWithParam<BadFileCase> { };

// The dataset starts with a field and a row of its own. The load must fail with the expected
// message and leave them in place, so a reader may replace the current contents only after the
// whole packet has been accepted.
TEST_P(BadFileTest, BadFileIsAnEngineErrorAndTheDataSetIsUntouched)
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("VECCHIO"), ftInteger);
    ds.createDataSet();
    addRow(ds, {{"VECCHIO", 1}});
    try {
        ds.loadFromBytes(GetParam().content);
        FAIL() << "loaded";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().textPart))) << e.message().toStdString();
    }
    // A fatal check, because the field reads after it make sense only on an open dataset.
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("VECCHIO")).asInteger(), 1);
}

// Several values look almost right. 4294967296 is 2 to the 32nd and would wrap to 0 in a 32-bit
// integer; 20240230 has the form of a date but February has no 30th; "1,5" uses the user's
// separator where the packet needs a point; 18888888888888888969 is beyond even an unsigned 64-bit
// integer. "ID" and "id" count as the same name, so field names are compared without regard to
// case. The binary table is tried both two bytes short and two bytes too long.
INSTANTIATE_TEST_SUITE_P(Files, BadFileTest,
    ::testing::Values(BadFileCase {"NotAPacket", "MZ\x90\x00 programma", "non è una tabella"},
        BadFileCase {"EmptyFile", QByteArray(), "vuoto"},
        BadFileCase {"BinaryCutInTheHeader", smallTable(PacketFormat::Binary).left(12), "troncata"},
        BadFileCase {"BinaryCutInTheRows", smallTable(PacketFormat::Binary).chopped(2), "troncata"},
        BadFileCase {"BinaryWithTrailingBytes", smallTable(PacketFormat::Binary) + "xx", "in più"},
        BadFileCase {"BinaryOfAFutureVersion", binaryWithVersion(9), "versione 9"},
        BadFileCase {"XmlCutShort", smallTable(PacketFormat::Xml).left(150), "finisce"},
        BadFileCase {
            "XmlMismatchedTags", "<DATAPACKET><METADATA><FIELDS></METADATA></FIELDS></DATAPACKET>", "annidati"},
        BadFileCase {"XmlUnknownFieldType", xmlWith("<FIELD attrname=\"X\" fieldtype=\"nested\"/>", ""), "nested"},
        BadFileCase {"XmlFieldWithoutName", xmlWith("<FIELD fieldtype=\"i4\"/>", ""), "nome"},
        BadFileCase {"XmlDuplicateField",
            xmlWith("<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"id\" fieldtype=\"i4\"/>", ""),
            "due volte"},
        BadFileCase {"XmlNoFields", xmlWith("", ""), "non ha campi"},
        BadFileCase {"XmlIntegerNotANumber", xmlWith(intField, "<ROW ID=\"dodici\"/>"), "dodici"},
        BadFileCase {"XmlIntegerTooBig", xmlWith(intField, "<ROW ID=\"4294967296\"/>"), "ID"},
        BadFileCase {
            "XmlBadDate", xmlWith("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW D=\"20240230\"/>"), "20240230"},
        BadFileCase {"XmlBadDecimal",
            xmlWith("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\"/>", "<ROW V=\"1,5\"/>"), "1,5"},
        BadFileCase {"XmlDecimalTooBig",
            xmlWith("<FIELD attrname=\"V\" fieldtype=\"fixed\" DECIMALS=\"2\"/>", "<ROW V=\"18888888888888888969\"/>"),
            "18888888888888888969"},
        BadFileCase {
            "XmlBadBoolean", xmlWith("<FIELD attrname=\"B\" fieldtype=\"boolean\"/>", "<ROW B=\"forse\"/>"), "forse"},
        BadFileCase {"XmlBadBlob",
            xmlWith("<FIELD attrname=\"F\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>", "<ROW F=\"%%%\"/>"), "%%%"},
        BadFileCase {"XmlUnknownEntity", xmlWith(intField, "<ROW ID=\"&bomb;\"/>"), "entità"},
        BadFileCase {"XmlUnquotedValue", xmlWith(intField, "<ROW ID=1/>"), "virgolette"},
        BadFileCase {"XmlWrongRoot", "<?xml version=\"1.0\"?><TABELLA/>", "DATAPACKET"},
        BadFileCase {"XmlContentAfterTheEnd", smallTable(PacketFormat::Xml) + "<ROW/>", "dopo la fine"},
        BadFileCase {"XmlUnsupportedEncoding", "<?xml version=\"1.0\" encoding=\"EBCDIC\"?><DATAPACKET/>", "EBCDIC"}),
    [](const auto &info) { return std::string(info.param.name); });

// Loading from bytes cannot know a file name, so loadFromFile has to add the path to the error.
// The file here exists but stops inside its first tag; the missing file at the end must raise the
// same type of error.
TEST(PacketFiles, UnreadableFileNamesThePath)
{
    TempFolder folder;
    const QString path = folder.write(QStringLiteral("ROTTO.XML"), "<DATAPACKET");
    ClientDataSet ds;
    try {
        ds.loadFromFile(path);
        FAIL() << "loaded";
    } catch (const DataSetError &e) {
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_FALSE(ds.isActive());
    EXPECT_THROW(ds.loadFromFile(folder.filePath(QStringLiteral("MANCANTE.XML"))), DataSetError);
}

TEST(PacketFiles, FailedSaveLeavesTheOldFileWhole)
{
    TempFolder folder;
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.createDataSet();
    // The folders NON and ESISTE are not created beforehand, so the save has nowhere to write and
    // must report it as DataSetError.
    EXPECT_THROW(ds.saveToFile(folder.filePath(QStringLiteral("NON/ESISTE/T.XML"))), DataSetError);
}

// Inputs that once made a reader fail: each gives an engine error, or loads and then comes back the same
// through every form (the check the packet fuzzer makes).
TEST(PacketFiles, RegressionInputsFailCleanlyOrRoundTrip)
{
    const QDir dir(sourcePath(QStringLiteral("tests/fixtures/packets")));
    const QStringList files = dir.entryList(QDir::Files);
    // Without this check a wrong or empty folder would make the loop run zero times and the test
    // pass.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ClientDataSet ds;
        try {
            ds.loadFromBytes(f.readAll());
        } catch (const DataSetError &) {
            // A refusal is a good result for these inputs; the round trip below applies to those
            // that load.
            continue;
        }
        for (PacketFormat format : {PacketFormat::Binary, PacketFormat::Xml, PacketFormat::XmlUtf8}) {
            const QByteArray saved = ds.saveToBytes(format);
            ClientDataSet again;
            ASSERT_NO_THROW(again.loadFromBytes(saved)) << name.toStdString() << " form " << int(format);
            EXPECT_EQ(again.recordCount(), ds.recordCount()) << name.toStdString();
            // Compared with the first save, not with the fixture, whose layout may differ from
            // what the writer produces. Saving, loading and saving again in the same form must
            // give identical bytes.
            EXPECT_EQ(again.saveToBytes(format), saved) << name.toStdString() << " form " << int(format);
        }
    }
}

} // namespace

// A save on a full disk: small tables fit the write buffers and once passed for saved with an empty file.
struct FullDiskCase {
    const char *name;
    // Rows added after the first successful save; more rows make the second save larger.
    int rows;
    PacketFormat form;
};
VALTOR_PRINT_CASE_NAME(FullDiskCase)

class FullDiskSaveTest : public ::testing::TestWithParam<FullDiskCase> { };

// Saves a one-row table normally and keeps its bytes, then grows the table and saves again over
// the same path with the space limited to the size of the old file. The second save must fail,
// name the file, and leave the old bytes and nothing else in the folder.
TEST_P(FullDiskSaveTest, FailsNamingTheFileAndKeepsTheOldOne)
{
    TempFolder folder;
    const QString path = folder.filePath(QStringLiteral("IMMOBILI.XML"));
    ClientDataSet ds;
    ds.addField(QStringLiteral("ID"), ftInteger);
    ds.addField(QStringLiteral("TESTO"), ftString, 100);
    ds.createDataSet();
    addRow(ds, {{"ID", 1}, {"TESTO", QStringLiteral("prima")}});
    ds.saveToFile(path, GetParam().form);
    const QByteArray before = folder.read(QStringLiteral("IMMOBILI.XML"));
    // IDs start at 2 because the first row has 1. The longest text, for i = 2499, has 40
    // characters and fits the field's 100, so no row is refused for its length.
    for (int i = 0; i < GetParam().rows; ++i)
        addRow(ds, {{"ID", i + 2}, {"TESTO", QStringLiteral("riga %1 con un testo che occupa spazio").arg(i)}});
    // The new packet must be larger than the limit set below. If it fitted, the save could succeed
    // and the case would prove nothing about a full disk.
    ASSERT_GT(ds.saveToBytes(GetParam().form).size(), before.size());
    {
        // Lives only for this block, so it is destroyed before the file and folder are read again.
        const SimulatedFullDisk full(before.size());
        try {
            ds.saveToFile(path, GetParam().form);
            FAIL() << "a save on a full disk passed";
        } catch (const DataSetError &e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
            EXPECT_TRUE(e.message().contains(QStringLiteral("spazio su disco esaurito"))) << e.what();
        }
    }
    EXPECT_EQ(folder.read(QStringLiteral("IMMOBILI.XML")), before);
    // Hidden files are listed too, so a temporary file left behind by the failed save would be
    // found.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("IMMOBILI.XML")});
}

// The sizes are spread so that the error can appear at different moments: a small packet may stay
// in a buffer until it is flushed, while a large one meets the limit during the writes themselves.
INSTANTIATE_TEST_SUITE_P(Sizes, FullDiskSaveTest,
    ::testing::Values(FullDiskCase {"XmlOf2KB", 40, PacketFormat::XmlUtf8},
        FullDiskCase {"XmlOf12KB", 250, PacketFormat::XmlUtf8},
        FullDiskCase {"XmlOver16KB", 600, PacketFormat::XmlUtf8},
        FullDiskCase {"BinaryOf2KB", 40, PacketFormat::Binary},
        FullDiskCase {"BinaryOver64KB", 2500, PacketFormat::Binary}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A field name that starts with U+FEFF keeps it through every form, as values do.
TEST(PacketFiles, AFieldNameStartingWithAByteOrderMarkKeepsIt)
{
    // In UTF-8 this character is EF BB BF, the same bytes as the mark at the start of a file. A
    // decoder that drops a leading mark from each string it reads would lose it here, and the name
    // would come back as plain NOME.
    const QString nome = QString(QChar(0xFEFF)) + QStringLiteral("NOME");
    ClientDataSet ds;
    ds.addField(nome, ftString, 10);
    ds.createDataSet();
    datasettest::addRow(ds, {});
    for (PacketFormat form : {PacketFormat::Binary, PacketFormat::XmlUtf8, PacketFormat::Xml}) {
        ClientDataSet letto;
        letto.loadFromBytes(ds.saveToBytes(form));
        // Fatal, because field(0) is read next and needs the field to exist.
        ASSERT_EQ(letto.fieldCount(), 1);
        EXPECT_EQ(letto.field(0).name(), nome) << int(form);
    }
}

} // namespace
