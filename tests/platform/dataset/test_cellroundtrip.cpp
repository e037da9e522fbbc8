/*
 * Puts values at the edges of column types and of stored widths into a ClientDataSet and checks
 * that they come back unchanged. The cases are plain data: they are turned into fields or rows,
 * and one checking function is run again after each stage, such as post, edit and post, and a save
 * and load in three packet forms. The checks go by position, so rows must keep the order in which
 * they were added; the two round-trip tests therefore set no index. The last test looks at order
 * instead: texts inside and outside Latin-1 must sort, range and locate as one set.
 */
#include "datasettestutil.h"
#include "platform/core/formatsettings.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One value in a field of its own: what is written, and what must be read back as text and as a value.
struct CellCase {
    // Becomes the field name through fieldName(), so two cases must not differ only by letter
    // case: a table refuses a second field of the same name.
    const char *name;
    FieldType type;
    int size;
    QVariant written;
    QString text; // asString, decimal comma
    // Needed where the field changes what it is given, as with "-0,125" written as text and read
    // back as the number -0.13.
    QVariant value; // value(); invalid: same as written
};

QString repeated(const QString &part, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += part;
    return s;
}

// 56 characters repeated 2000 times make 112000, more than a 16-bit length or offset can count,
// while every character still fits Latin-1.
const QString longLatin1 = repeated(QStringLiteral("Perizia di stima: l'unità immobiliare è in buono stato. "), 2000);
// 22 UTF-16 units repeated 3000 times make 66000, again past 65535. The emoji takes two units, so
// the text also holds surrogate pairs.
const QString longWide = repeated(QStringLiteral("Superficie € 漢字 😀 ăĀ "), 3000);
// The length is passed because the bytes contain zeros: without it the array would end at the
// first one and be empty.
const QByteArray zeros("\0\0ab\0\xFF\0", 7);

// The table of single values. A null case has an invalid written value and an invalid expected
// one; an empty text or blob is a valid value and must not come back as null. The two outermost
// BCD cases are the ends of a signed 64-bit integer scaled by 10000. Halves round away from zero:
// -0,125 with two decimals gives -0,13, and 2.5 with none gives 3. TextCutToWidth shows that the
// width counts characters, not UTF-8 bytes: five accented letters stay in a field of size 5.
std::vector<CellCase> cellCases()
{
    return {
        {"IntegerNull", ftInteger, 0, QVariant(), QString(), QVariant()},
        {"IntegerMin", ftInteger, 0, std::numeric_limits<qint32>::min(), QStringLiteral("-2147483648"), QVariant()},
        {"IntegerMax", ftInteger, 0, std::numeric_limits<qint32>::max(), QStringLiteral("2147483647"), QVariant()},
        {"IntegerZero", ftInteger, 0, 0, QStringLiteral("0"), QVariant()},
        {"BcdTop", ftBCD, 4, QStringLiteral("922337203685477,5807"), QStringLiteral("922337203685477,5807"),
            922337203685477.5807},
        {"BcdBottom", ftBCD, 4, QStringLiteral("-922337203685477,5808"), QStringLiteral("-922337203685477,5808"),
            -922337203685477.5808},
        {"BcdRounded", ftBCD, 2, QStringLiteral("-0,125"), QStringLiteral("-0,13"), -0.13},
        {"BcdNoDecimals", ftBCD, 0, 2.5, QStringLiteral("3"), 3.0},
        {"FloatSmall", ftFloat, 0, 0.1, QStringLiteral("0,1"), QVariant()},
        {"FloatHuge", ftFloat, 0, -1.5e300, QStringLiteral("-1,5e+300"), QVariant()},
        {"BooleanTrue", ftBoolean, 0, true, QStringLiteral("True"), QVariant()},
        {"BooleanFalse", ftBoolean, 0, false, QStringLiteral("False"), QVariant()},
        {"DateFirst", ftDate, 0, QDate(1, 1, 1), QStringLiteral("01/01/0001"), QVariant()},
        {"DateLast", ftDate, 0, QDate(9999, 12, 31), QStringLiteral("31/12/9999"), QVariant()},
        {"DateLeap", ftDate, 0, QDate(2024, 2, 29), QStringLiteral("29/02/2024"), QVariant()},
        {"TextEmpty", ftWideString, 50, QString(""), QString(""), QString("")},
        {"TextNull", ftWideString, 50, QVariant(), QString(), QVariant()},
        {"TextLatin1Edge", ftWideString, 50, QStringLiteral("ÿ\u0080 àèìòù «»"), QStringLiteral("ÿ\u0080 àèìòù «»"),
            QVariant()},
        {"TextAboveLatin1", ftWideString, 50, QStringLiteral("Ā ŀ € 😀"), QStringLiteral("Ā ŀ € 😀"), QVariant()},
        {"TextCutToWidth", ftString, 5, QStringLiteral("àèìòùxyz"), QStringLiteral("àèìòù"), QStringLiteral("àèìòù")},
        {"TextMarkup", ftWideString, 80, QStringLiteral("<a href=\"x\">&amp;</a> 'y'"),
            QStringLiteral("<a href=\"x\">&amp;</a> 'y'"), QVariant()},
        {"MemoLongLatin1", ftMemo, 0, longLatin1, longLatin1, QVariant()},
        {"MemoLongWide", ftWideMemo, 0, longWide, longWide, QVariant()},
        {"MemoLines", ftWideMemo, 0, QStringLiteral("riga 1\r\nriga 2\n\tè"), QStringLiteral("riga 1\r\nriga 2\n\tè"),
            QVariant()},
        {"BlobZeros", ftBlob, 0, zeros, QString::fromLatin1(zeros), QVariant()},
        {"BlobEmpty", ftBlob, 0, QByteArray(""), QString(""), QByteArray("")},
        {"GraphicNull", ftGraphic, 0, QVariant(), QString(), QVariant()},
    };
}

// Building and checking both take the name from here, so a case is always looked up under the name
// it was created with.
QString fieldName(const CellCase &c)
{
    return QString::fromLatin1(c.name).toUpper();
}

// One row with every case, and a second row where every field is null.
void buildTable(ClientDataSet &ds, const std::vector<CellCase> &cases)
{
    // Not a case, so expectCases never looks at it; it is the one field left out of the check of
    // the row of nulls.
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    for (const CellCase &c : cases)
        ds.addField(fieldName(c), c.type, c.size);
    ds.createDataSet();
    ds.append();
    for (const CellCase &c : cases)
        ds.fieldByName(fieldName(c)).setValue(c.written);
    ds.post();
    // Nothing is set between append and post: the row must still be stored, with its case fields
    // null.
    ds.append();
    ds.post();
}

// Checks both rows of buildTable and leaves the cursor on the second one, so a caller that wants
// the row of cases again has to call first(). The stage only labels the messages.
void expectCases(ClientDataSet &ds, const std::vector<CellCase> &cases, const char *stage)
{
    ds.first();
    for (const CellCase &c : cases) {
        const Field &f = ds.fieldByName(fieldName(c));
        // When both values are invalid the expectation is invalid too, and that is what marks the
        // field as null in the checks below.
        const QVariant expected = c.value.isValid() ? c.value : c.written;
        EXPECT_EQ(f.isNull(), !expected.isValid()) << stage << ' ' << c.name;
        EXPECT_EQ(f.asString(), c.text) << stage << ' ' << c.name;
        // A null field is checked by isNull and by its empty text only; there is no value to
        // compare.
        if (expected.isValid()) {
            EXPECT_EQ(f.value(), expected) << stage << ' ' << c.name;
        }
    }
    ds.next();
    // A fatal assertion returns from this function only. The calling test goes on with its next
    // stage.
    ASSERT_FALSE(ds.eof()) << stage;
    for (const CellCase &c : cases)
        EXPECT_TRUE(ds.fieldByName(fieldName(c)).isNull()) << stage << " (row of nulls) " << c.name;
}

TEST(CellRoundTrip, EveryTypeKeepsItsValueThroughPostEditSaveAndLoad)
{
    // Has to be in force before the table is built: the BCD cases are written as texts with a
    // decimal comma, and asString is expected to give the comma back.
    const ScopedFormatSettings format(u',', u'.');
    const std::vector<CellCase> cases = cellCases();
    ClientDataSet ds;
    buildTable(ds, cases);
    expectCases(ds, cases, "post");

    // An edit takes the stored values into the buffer and stores them again.
    ds.first();
    ds.edit();
    expectCases(ds, cases, "edit buffer");
    // The check before left the cursor on the row of nulls, and the edit is meant for the row of
    // cases.
    ds.first();
    ds.edit();
    ds.post();
    expectCases(ds, cases, "edit and post");

    const struct {
        const char *name;
        PacketFormat format;
    } forms[] = {{"binary", PacketFormat::Binary}, {"xml", PacketFormat::Xml}, {"xml utf-8", PacketFormat::XmlUtf8}};
    for (const auto &form : forms) {
        ClientDataSet loaded;
        // The form is given only when saving. Loading gets bare bytes and has to recognise the
        // form from them.
        loaded.loadFromBytes(ds.saveToBytes(form.format));
        expectCases(loaded, cases, form.name);
        // And once more from the loaded table, in the other forms' place.
        ClientDataSet again;
        // Always binary, whatever the first form was: this shows that a table filled by a load can
        // itself be saved, also when it came from XML.
        again.loadFromBytes(loaded.saveToBytes(PacketFormat::Binary));
        expectCases(again, cases, form.name);
    }
}

// A row is stored with the narrowest slots that hold all its values: one row per case, each at an edge of a
// width (integers, floats, the offsets of its texts, the lengths before its texts), read back after a post, an
// edit, a copy of the rows and a load of each form.
TEST(CellRoundTrip, EveryRowKeepsItsValuesWhateverTheWidthOfItsSlots)
{
    struct RowCase {
        const char *name;
        QVariant n; // integer
        QVariant d; // fixed decimal without decimals (64-bit)
        QVariant f; // float
        QVariant t; // text
        QVariant m; // memo
        QVariant b; // blob
    };
    // An invalid QVariant serves both ways: written it leaves the field null, and in expectRows it
    // asks for a null field.
    const QVariant null;
    const QString accents = repeated(QStringLiteral("è"), 35); // 70 bytes of UTF-8, 35 characters
    // Neighbouring cases sit on the two sides of a limit: 127 and 128, -128 and -129. 300
    // characters pass what one byte can count and 70000 what two bytes can. 0.25 and -1.5 are
    // exact in a 32-bit float while 0.1 is not, so 0.1 would change if it were narrowed. 3e12 and
    // -9e14 do not fit 32 bits.
    const std::vector<RowCase> cases = {
        {"AllNull", null, null, null, null, null, null},
        {"OneByteBottom", -128, null, null, QStringLiteral("ab"), null, null},
        {"OneByteTop", 127, null, null, repeated(QStringLiteral("x"), 150), null, null},
        {"TwoBytesByAnInteger", 128, null, null, QStringLiteral("a"), null, QByteArray("\0\1", 2)},
        {"TwoBytesAtTheBottom", -129, null, null, null, null, null},
        {"FourBytesAtTheBottom", -32769, null, null, null, null, null},
        {"TwoBytesByAnOffset", 1, null, null, repeated(QStringLiteral("y"), 300), QStringLiteral("è"), null},
        {"FourBytesByAnInteger", 32768, null, 0.25, QStringLiteral("z"), null, null},
        {"FourBytesByAFloat", 1, null, -1.5, null, null, null},
        {"FourBytesByAnOffset", 1, null, null, null, repeated(QStringLiteral("y"), 70000), QByteArray("q")},
        {"NegativeZero", 0, null, -0.0, null, null, null},
        {"EightBytesByAFloat", 1, null, 0.1, null, null, null},
        {"EightBytesByADecimal", std::numeric_limits<qint32>::min(), 3e12, 1.0, QStringLiteral("w"), null, null},
        {"EightBytesAtTheBottom", 2, -9e14, null, null, null, null},
        {"WideTextsAtOddOffsets", 3, null, null, QStringLiteral("€"), QStringLiteral("😀 漢字"), QByteArray("z")},
        {"LengthsAtTheVarintSteps", 4, null, null, repeated(QStringLiteral("a"), 63), repeated(QStringLiteral("Ā"), 64),
            QByteArray(8192, 'b')},
        {"LatinTextShorterThanItsBytes", 5, null, null, accents, accents + QStringLiteral("ò"), null},
        {"EmptyTexts", 6, null, null, QString(""), QString(""), QByteArray("")},
    };
    const ScopedFormatSettings format(u',', u'.');
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("N"), ftInteger);
    ds.addField(QStringLiteral("D"), ftBCD, 0);
    ds.addField(QStringLiteral("F"), ftFloat);
    // Must be at least as wide as the longest T text, 300 characters; a longer one would be cut
    // and the comparison would fail.
    ds.addField(QStringLiteral("T"), ftWideString, 400);
    ds.addField(QStringLiteral("M"), ftWideMemo);
    ds.addField(QStringLiteral("B"), ftBlob);
    ds.createDataSet();
    for (const RowCase &c : cases)
        datasettest::addRow(ds, {{"N", c.n}, {"D", c.d}, {"F", c.f}, {"T", c.t}, {"M", c.m}, {"B", c.b}});
    // Walks the table and the case list side by side, so it needs a cursor without index, range or
    // filter. It fails both when rows are missing, through the eof check in the loop, and when
    // there are too many, through the one after it.
    auto expectRows = [&](ClientDataSet &table, const char *stage) {
        table.first();
        for (const RowCase &c : cases) {
            ASSERT_FALSE(table.eof()) << stage;
            // The same names and order as in the addRow call above; a new column has to be added
            // in both places.
            const std::pair<const char *, QVariant> fields[]
                = {{"N", c.n}, {"D", c.d}, {"F", c.f}, {"T", c.t}, {"M", c.m}, {"B", c.b}};
            for (const auto &[name, value] : fields) {
                const Field &field = table.fieldByName(QString::fromLatin1(name));
                EXPECT_EQ(field.isNull(), !value.isValid()) << stage << ' ' << c.name << ' ' << name;
                if (value.isValid()) {
                    EXPECT_EQ(field.value(), value) << stage << ' ' << c.name << ' ' << name;
                }
            }
            if (c.f.isValid()) {
                // Exactly: a QVariant compares doubles loosely.
                const double f = table.fieldByName(QStringLiteral("F")).asFloat();
                // Comparing the bits also tells -0.0 from 0.0, which are equal as doubles and
                // differ only in the sign bit.
                EXPECT_EQ(std::bit_cast<quint64>(f), std::bit_cast<quint64>(c.f.toDouble())) << stage << ' ' << c.name;
            }
            table.next();
        }
        EXPECT_TRUE(table.eof()) << stage;
    };
    expectRows(ds, "post");
    // With no index, posting leaves each row where it is, so the loop meets every row once.
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.post();
    }
    expectRows(ds, "edit and post");
    const RowsSnapshot snapshot = ds.snapshotRows();
    // The first row is removed so that the restore has something to undo. Had it done nothing,
    // every later row would be compared with the case before its own.
    ds.first();
    ds.remove();
    ds.restoreRows(snapshot);
    expectRows(ds, "copy of the rows");
    for (const PacketFormat form : {PacketFormat::Binary, PacketFormat::Xml, PacketFormat::XmlUtf8}) {
        ClientDataSet loaded;
        loaded.loadFromBytes(ds.saveToBytes(form));
        expectRows(loaded, form == PacketFormat::Binary ? "binary" : form == PacketFormat::Xml ? "xml" : "xml utf-8");
    }
}

TEST(CellRoundTrip, TextsOrderTheSameWhateverTheirStoredWidth)
{
    // Latin-1 and wider texts are held apart; keys, ranges and locates must not see it.
    ClientDataSet ds;
    ds.addField(QStringLiteral("IDUNICO"), ftAutoInc);
    ds.addField(QStringLiteral("NOME"), ftWideString, 40);
    ds.createDataSet();
    // The index exists before the rows do, so each post has to find the place of its text among
    // those already there.
    ds.addIndex(QStringLiteral("NomeIndex"), QStringLiteral("NOME"));
    ds.setIndexName(QStringLiteral("NomeIndex"));
    for (const char16_t *name :
        {u"Zeta", u"Émile", u"Ā-prima", u"emile", u"Bianchi €", u"Bianchi", u"bianchi", u"Ăbaco", u"abaco"})
        datasettest::addRow(ds, {{"NOME", QString::fromUtf16(name)}});
    // Letters decide first, then accents, then case: emile comes before Émile although its first
    // letter is lower case. The hyphen sorts before letters, which puts Ā-prima ahead of abaco.
    EXPECT_EQ(datasettest::column(ds, QStringLiteral("NOME")),
        QStringLiteral("Ā-prima,abaco,Ăbaco,Bianchi,bianchi,Bianchi €,emile,Émile,Zeta"));
    EXPECT_TRUE(ds.locate(QStringLiteral("NOME"), {QStringLiteral("Ăbaco")}));
    // Only the case differs from the stored text; the euro sign must match as it is.
    EXPECT_TRUE(ds.locate(QStringLiteral("NOME"), {QStringLiteral("bianchi €")}, LocateOption::CaseInsensitive));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Bianchi €"));
    // The bounds are compared by the index order, so bianchi falls between B and C although its
    // code is above both.
    ds.setRange({QStringLiteral("B")}, {QStringLiteral("C")});
    EXPECT_EQ(datasettest::column(ds, QStringLiteral("NOME")), QStringLiteral("Bianchi,bianchi,Bianchi €"));
}

} // namespace
