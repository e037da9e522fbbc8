/*
 * Feeds short RTF texts to the reader and checks the characters, formats, tables and pictures that
 * arrive in the QTextDocument. In the parameterised half, a case's body is wrapped in a shared
 * header and a closing brace, read, written and read again, and the same check runs on both
 * documents, so a format that is read but lost on writing fails in the second pass. The remaining
 * tests cover the reader alone: code pages, ignored words, raw characters, refused input and
 * insertion at a cursor. Distances in the RTF are twips, and the checks expect 15 of them to the
 * pixel.
 */
#include "platform/richtext/documentplaintext.h"
#include "platform/richtext/rtferror.h"
#include "rtftesthelpers.h"
#include "testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QStringDecoder>
#include <functional>

namespace {

// Leaves its outermost group open, so a body has to be followed by "}". The bodies depend on these
// tables by index: \f0 is Arial and \f1 Times New Roman, while the lone ";" in the colour table
// takes index 0 as the automatic colour, which makes red 1 and yellow 2.
const QString kHeader = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                                       "{\\f1\\froman\\fcharset0 Times New Roman;}}"
                                       "{\\colortbl ;\\red255\\green0\\blue0;\\red255\\green255\\blue0;}\r\n");

// Encodes the picture at run time, so the case does not depend on the exact bytes the PNG encoder
// produces. The 4 by 3 size must agree with \picw4\pich3 in the "Picture" case and with the size
// checked there.
QString pngHex()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(data.toHex());
}

// The check runs twice, on the document read from the body and on the one read from our own
// output, so it may test only what both must have in common.
struct RoundTripCase {
    const char *name;
    QString body; // RTF after the header, without the final "}"
    std::function<void(const QTextDocument &)> check;
};
VALTOR_PRINT_CASE_NAME(RoundTripCase)

class RtfRoundTrip : public ::testing::TestWithParam<RoundTripCase> { };

// RTF -> document -> RTF -> document keeps the format, and writing again gives the same RTF.
TEST_P(RtfRoundTrip, KeepsTheFormat)
{
    const RoundTripCase &c = GetParam();
    // The added brace closes the group that kHeader opens.
    const auto first = readRtf(kHeader + c.body + u'}');
    {
        SCOPED_TRACE("read");
        c.check(*first);
    }
    const QByteArray written = RtfWriter::write(*first);
    const auto second = readRtf(written);
    {
        // The trace carries the written RTF, so a failure in the second pass shows the text that
        // was read wrongly.
        SCOPED_TRACE(written.toStdString());
        c.check(*second);
        // Catches text that is lost or added in places the case's own check does not look at.
        EXPECT_EQ(documentPlainText(*second), documentPlainText(*first));
    }
    // Byte equality shows that one pass reaches a stable form: saving a text again and again does
    // not make it grow or drift.
    EXPECT_EQ(RtfWriter::write(*second), written);
}

// One blank after a control word ends the word and is not text. That is why many bodies have two
// blanks after a closing word: "\b0  c" yields " c", the string the checks look up. After a brace
// one blank is enough, as in "{\i corsivo} c".
const RoundTripCase kRoundTripCases[] = {
    {"Bold", "\\f0\\fs24 a \\b grassetto\\b0  c\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(formatOf(d, "grassetto").fontWeight(), QFont::Bold);
            EXPECT_EQ(formatOf(d, " c").fontWeight(), QFont::Normal);
        }},
    {"Italic", "a {\\i corsivo} c\\par",
        [](const QTextDocument &d) {
            EXPECT_TRUE(formatOf(d, "corsivo").fontItalic());
            EXPECT_FALSE(formatOf(d, " c").fontItalic());
        }},
    {"Underline", "a \\ul sottolineato\\ulnone  c\\par",
        [](const QTextDocument &d) {
            EXPECT_TRUE(formatOf(d, "sottolineato").fontUnderline());
            EXPECT_FALSE(formatOf(d, " c").fontUnderline());
        }},
    {"StrikeOut", "a \\strike barrato\\strike0  c\\par",
        [](const QTextDocument &d) {
            EXPECT_TRUE(formatOf(d, "barrato").fontStrikeOut());
            EXPECT_FALSE(formatOf(d, " c").fontStrikeOut());
        }},
    {"Font", "a \\f1 Times\\f0  c\\par",
        [](const QTextDocument &d) {
            // The whole family list is compared, so a fallback family added beside the one from
            // the font table would fail.
            EXPECT_EQ(formatOf(d, "Times").fontFamilies().toStringList(), QStringList {"Times New Roman"});
            EXPECT_EQ(formatOf(d, " c").fontFamilies().toStringList(), QStringList {"Arial"});
        }},
    {"Size", "\\fs20 a \\fs40 grande\\fs20  c\\par",
        [](const QTextDocument &d) {
            // \fs counts half points: \fs40 is 20 pt and \fs20 is 10 pt.
            EXPECT_DOUBLE_EQ(formatOf(d, "grande").fontPointSize(), 20.0);
            EXPECT_DOUBLE_EQ(formatOf(d, " c").fontPointSize(), 10.0);
        }},
    {"Colour", "a \\cf1 rosso\\cf0  c\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(formatOf(d, "rosso").foreground().color(), QColor(255, 0, 0));
            // \cf0 must leave the foreground unset, not set it to black, so that the text keeps
            // following the default colour.
            EXPECT_EQ(formatOf(d, " c").foreground().style(), Qt::NoBrush);
        }},
    {"Highlight", "a \\highlight2 evidenziato\\highlight0  c\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(formatOf(d, "evidenziato").background().color(), QColor(255, 255, 0));
            // As with \cf0, index 0 means no highlight at all, not a white background.
            EXPECT_EQ(formatOf(d, " c").background().style(), Qt::NoBrush);
        }},
    {"Superscript", "m{\\super 2} c\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(formatOf(d, "2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
            // Closing the group brings back the state from before it, so no word is needed to end
            // the raised text.
            EXPECT_EQ(formatOf(d, " c").verticalAlignment(), QTextCharFormat::AlignNormal);
        }},
    {"Subscript", "H{\\sub 2}O\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(formatOf(d, "2").verticalAlignment(), QTextCharFormat::AlignSubScript);
            EXPECT_EQ(formatOf(d, "O").verticalAlignment(), QTextCharFormat::AlignNormal);
        }},
    {"Alignment", "\\pard\\qc centro\\par\\pard\\qr destra\\par\\pard\\qj giustificato\\par\\pard sinistra\\par",
        [](const QTextDocument &d) {
            // The mask drops the vertical flags that an alignment may also hold, leaving just the
            // horizontal part to compare.
            EXPECT_EQ(blockFormatOf(d, "centro").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            EXPECT_EQ(blockFormatOf(d, "destra").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
            EXPECT_EQ(blockFormatOf(d, "giustificato").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
            // This paragraph has no alignment word of its own: \pard has to clear the \qj of the
            // one before.
            EXPECT_EQ(blockFormatOf(d, "sinistra").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        }},
    {"Indents", "\\pard\\li1440\\ri720\\fi-360 rientrato\\par\\pard normale\\par",
        [](const QTextDocument &d) {
            const QTextBlockFormat f = blockFormatOf(d, "rientrato");
            // 1440 / 15 = 96, 720 / 15 = 48 and -360 / 15 = -24. The negative first-line indent
            // makes a hanging paragraph and must keep its sign.
            EXPECT_DOUBLE_EQ(f.leftMargin(), 96.0);
            EXPECT_DOUBLE_EQ(f.rightMargin(), 48.0);
            EXPECT_DOUBLE_EQ(f.textIndent(), -24.0);
            EXPECT_DOUBLE_EQ(blockFormatOf(d, "normale").leftMargin(), 0.0);
        }},
    {"SpacingBeforeAndAfter", "\\pard\\sb240\\sa120 spaziato\\par",
        [](const QTextDocument &d) {
            // 240 / 15 = 16 above and 120 / 15 = 8 below.
            EXPECT_DOUBLE_EQ(blockFormatOf(d, "spaziato").topMargin(), 16.0);
            EXPECT_DOUBLE_EQ(blockFormatOf(d, "spaziato").bottomMargin(), 8.0);
        }},
    {"LineSpacing",
        "\\pard\\sl360\\slmult1 uno e mezzo\\par\\pard\\sl-300\\slmult0 esatta\\par"
        "\\pard\\sl300\\slmult0 minima\\par",
        [](const QTextDocument &d) {
            // With \slmult1 the value is a multiple of a single line of 240, so 360 / 240 gives
            // 150 percent. With \slmult0 it is a distance, and the sign picks the kind: -300 is
            // exactly 20 pixels, 300 is at least 20.
            QTextBlockFormat f = blockFormatOf(d, "uno e mezzo");
            EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
            EXPECT_DOUBLE_EQ(f.lineHeight(), 150.0);
            f = blockFormatOf(d, "esatta");
            EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::FixedHeight);
            EXPECT_DOUBLE_EQ(f.lineHeight(), 20.0);
            f = blockFormatOf(d, "minima");
            EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::MinimumHeight);
            EXPECT_DOUBLE_EQ(f.lineHeight(), 20.0);
        }},
    {"TabStops", "\\pard\\tx1500\\tqr\\tx6000\\tqc\\tx3000 a\\tab b\\tab c\\par",
        [](const QTextDocument &d) {
            const QList<QTextOption::Tab> tabs = blockFormatOf(d, "a").tabPositions();
            // An ASSERT, because the indexing below would run past the end of a shorter list.
            ASSERT_EQ(tabs.size(), 3);
            // \tqr and \tqc set the type of the next \tx only, and a bare \tx is a left tab. The
            // stops keep the order of the source, 1500, 6000, 3000, and are not sorted by
            // position: the right tab at 6000 / 15 = 400 comes before the centred one.
            EXPECT_DOUBLE_EQ(tabs[0].position, 100.0);
            EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
            EXPECT_DOUBLE_EQ(tabs[1].position, 400.0);
            EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
            EXPECT_EQ(tabs[2].type, QTextOption::CenterTab);
            EXPECT_EQ(d.firstBlock().text(), QStringLiteral("a\tb\tc"));
        }},
    {"LineBreak", "prima\\line seconda\\par",
        [](const QTextDocument &d) {
            // \line breaks the line inside the paragraph: it becomes a line separator character
            // and must not start a second block.
            EXPECT_EQ(d.blockCount(), 1);
            EXPECT_EQ(d.firstBlock().text(), QStringLiteral("prima") + QChar(QChar::LineSeparator) + "seconda");
        }},
    {"PageBreak", "pagina uno\\par\\page pagina due\\par",
        [](const QTextDocument &d) {
            EXPECT_EQ(d.blockCount(), 2);
            // The break belongs to the paragraph that follows \page, as a policy of its block, and
            // adds no block of its own.
            EXPECT_TRUE(blockFormatOf(d, "pagina due").pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
            EXPECT_FALSE(blockFormatOf(d, "pagina uno").pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        }},
    {"EmptyParagraphs", "uno\\par\\par tre\\par\\par",
        [](const QTextDocument &d) {
            // Four \par give four blocks, two of them empty. The last \par ends the last paragraph
            // and must not open a fifth.
            EXPECT_EQ(d.blockCount(), 4);
            EXPECT_EQ(d.toPlainText(), QStringLiteral("uno\n\ntre\n"));
        }},
    {"Table",
        "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15"
        "\\clbrdrr\\brdrs\\brdrw30\\cellx1500\\cellx4500\r\n"
        "\\pard\\intbl a1\\cell b1\\cell\\row\r\n"
        "\\trowd\\trgaph108\\cellx1500\\cellx4500\r\n\\pard\\intbl a2\\cell\\pard\\intbl\\qc b2\\par "
        "seconda\\cell\\row\r\n"
        "\\pard dopo\\par",
        [](const QTextDocument &d) {
            QTextTable *table = firstTable(d);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rows(), 2);
            EXPECT_EQ(table->columns(), 2);
            const QList<QTextLength> widths = table->format().columnWidthConstraints();
            ASSERT_EQ(widths.size(), 2);
            // \cellx gives the right edge of a cell, not its width. The edges 1500 and 4500 make
            // widths of 1500 and 3000 twips, so 100 and 200 pixels.
            EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100.0);
            EXPECT_DOUBLE_EQ(widths[1].rawValue(), 200.0);
            const QTextTableCellFormat a1 = table->cellAt(0, 0).format().toTableCellFormat();
            // The border words before a \cellx belong to that cell: 15 twips make 1 pixel on top
            // and 30 make 2 on the right.
            EXPECT_DOUBLE_EQ(a1.topBorder(), 1.0);
            EXPECT_DOUBLE_EQ(a1.rightBorder(), 2.0);
            EXPECT_EQ(a1.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
            // The second \trowd defines its cells without borders, so those of the first row must
            // not carry over.
            EXPECT_DOUBLE_EQ(table->cellAt(1, 0).format().toTableCellFormat().topBorder(), 0.0);
            EXPECT_EQ(blockFormatOf(d, "b2").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
            // In plain text a tab parts the cells and CR LF the rows. The two paragraphs of the
            // last cell are parted by CR LF too, so "seconda" looks like a row of its own.
            EXPECT_EQ(documentPlainText(d), QStringLiteral("a1\tb1\r\na2\tb2\r\nseconda\r\ndopo"));
        }},
    {"MergedCells",
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl a\\cell b\\cell\\row\r\n"
        "\\trowd\\cellx6000\\pard\\intbl largo\\cell\\row\r\n"
        "\\trowd\\clvmgf\\cellx3000\\cellx6000\\pard\\intbl alto\\cell c\\cell\\row\r\n"
        "\\trowd\\clvmrg\\cellx3000\\cellx6000\\pard\\intbl\\cell d\\cell\\row\r\n",
        [](const QTextDocument &d) {
            QTextTable *table = firstTable(d);
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->rows(), 4);
            EXPECT_EQ(table->columns(), 2);
            // The second row has one cell whose edge is 6000, the outer edge of the other rows, so
            // it has to cover both columns.
            EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 2);
            // \clvmgf starts a vertical merge and \clvmrg in the row below continues it.
            EXPECT_EQ(table->cellAt(2, 0).rowSpan(), 2);
            // The continued cell has no text but still counts as a column, hence the tab before
            // "d".
            EXPECT_EQ(documentPlainText(d), QStringLiteral("a\tb\r\nlargo\r\nalto\tc\r\n\td"));
        }},
    {"Picture", "prima {\\pict\\pngblip\\picw4\\pich3\\picwgoal600\\pichgoal450\r\n" + pngHex() + "\r\n} dopo\\par",
        [](const QTextDocument &d) {
            // The picture sits in the text as a single object replacement character, and its
            // format holds the size and the resource name.
            const QTextCharFormat f = formatOf(d, QString(QChar::ObjectReplacementCharacter));
            ASSERT_TRUE(f.isImageFormat());
            const QTextImageFormat image = f.toImageFormat();
            // The display size comes from \picwgoal and \pichgoal, 600 / 15 = 40 and 450 / 15 =
            // 30, not from the 4 by 3 pixels of the picture itself.
            EXPECT_DOUBLE_EQ(image.width(), 40.0);
            EXPECT_DOUBLE_EQ(image.height(), 30.0);
            const QVariant resource = d.resource(QTextDocument::ImageResource, QUrl(image.name()));
            QImage loaded;
            // The resource must hold encoded image bytes that can be loaded again, not a decoded
            // image.
            ASSERT_TRUE(loaded.loadFromData(resource.toByteArray()));
            EXPECT_EQ(loaded.size(), QSize(4, 3));
            EXPECT_EQ(loaded.pixelColor(1, 1), QColor(Qt::red));
            // The picture leaves no character in the plain text, only the blanks on either side of
            // it.
            EXPECT_EQ(documentPlainText(d), QStringLiteral("prima  dopo"));
        }},
    {"Unicode", "\\uc1 \\u8364? \\u322? \\u20013? {\\uc2 \\u-30050\\'3f\\'3f} \\u-10179?\\u-8704?\\par",
        [](const QTextDocument &d) { EXPECT_EQ(d.firstBlock().text(), QString::fromUtf8("€ ł 中 語 😀")); }},
    {"CodePage", "Perch\\'e9 cos\\'ec, \\'80 100 \\'96 \\'93citt\\'e0\\'94\\par",
        [](const QTextDocument &d) {
            // These bytes follow code page 1252 from the header. The range 80 to 9f is where it
            // departs from Latin-1: 80 is the euro sign, 93 and 94 are the curly quotes, 96 is the
            // dash.
            EXPECT_EQ(d.firstBlock().text(), QString::fromUtf8("Perché così, € 100 – “città”"));
        }},
    {"RunsOfBlanks", "a  b   c\\par\\pard    tre spazi\\par\\pard \\b   grassetto\\b0   e  \\par\\pard    \\par",
        [](const QTextDocument &d) {
            // In each run the first blank after a control word is its delimiter and the rest is
            // text: four after \pard leave three, three after \b leave two. A paragraph of nothing
            // but blanks keeps them as well.
            EXPECT_EQ(documentPlainText(d), QStringLiteral("a  b   c\r\n   tre spazi\r\n  grassetto  e  \r\n   "));
            EXPECT_EQ(formatOf(d, "  grassetto").fontWeight(), QFont::Bold);
            EXPECT_EQ(formatOf(d, "  e").fontWeight(), QFont::Normal);
        }},
    {"SpecialCharacters", "a\\~b\\{c\\}d\\\\e\\emdash f\\par",
        [](const QTextDocument &d) { EXPECT_EQ(d.firstBlock().text(), QString::fromUtf8("a\u00a0b{c}d\\e—f")); }},
};

// The case name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, RtfRoundTrip, ::testing::ValuesIn(kRoundTripCases),
    [](const auto &info) { return std::string(info.param.name); });

// Texts of other code pages, declared in the header or by a font's character set.
TEST(RtfReader, ReadsOtherCodePages)
{
    // Which code pages QStringDecoder knows depends on how Qt was built, so the test is skipped
    // where this one is missing.
    if (!QStringDecoder("windows-1251").isValid())
        GTEST_SKIP() << "no windows-1251 decoder";
    auto document = readRtf(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \\'cc\\'e8\\'f0\\par}"));
    EXPECT_EQ(document->firstBlock().text(), QString::fromUtf8("Мир"));
    // The same byte e8 is read twice: outside the group by the document's code page, as "è", and
    // under \f1 by the font's character set 238, as "č".
    document = readRtf(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
                                      "\\'e8 {\\f1 \\'e8}\\par}"));
    EXPECT_EQ(document->firstBlock().text(), QString::fromUtf8("è č"));
}

// Language words are not part of the text and change nothing.
TEST(RtfReader, IgnoresLanguageWords)
{
    // \loch, \hich, \dbch, \rtlch and the like stand right before the text, so a reader that took
    // one of them for text would show it here.
    const auto document
        = readRtf(QStringLiteral("{\\rtf1\\ansi\\deflang1040\\deflangfe1040 \\rtlch\\fcs1 \\af0\\ltrch\\fcs0 "
                                 "\\lang1040\\langfe1033\\langnp1040\\loch\\hich\\dbch testo\\par}"));
    EXPECT_EQ(documentPlainText(*document), QStringLiteral("testo"));
}

// Raw characters pasted into the source are text: as QString, as UTF-8 and as code-page bytes.
TEST(RtfReader, AcceptsRawNonAsciiCharacters)
{
    const QString expected = QString::fromUtf8("Città € più");
    EXPECT_EQ(documentPlainText(*readRtf(QString::fromUtf8("{\\rtf1 Città € più\\par}"))), expected);
    EXPECT_EQ(documentPlainText(*readRtf(QByteArray("{\\rtf1 Citt\xc3\xa0 \xe2\x82\xac pi\xc3\xb9\\par}"))), expected);
    // A lone e0 followed by a blank is not valid UTF-8, so these bytes have to be read by the code
    // page, where 80 is the euro sign.
    EXPECT_EQ(documentPlainText(*readRtf(QByteArray("{\\rtf1 Citt\xe0 \x80 pi\xf9\\par}"))), expected);
}

TEST(RtfReader, RejectsTextThatIsNotRtf)
{
    QTextDocument document;
    // Plain text and empty input are refused with an exception, not read as an empty document.
    EXPECT_THROW(RtfReader::read(QStringLiteral("testo semplice"), document), RtfError);
    EXPECT_THROW(RtfReader::read(QByteArray(), document), RtfError);
    // Blanks before the opening brace are accepted, but a signature cut short is not.
    EXPECT_TRUE(RtfReader::isRtf(QStringLiteral("  {\\rtf1 a}")));
    EXPECT_FALSE(RtfReader::isRtf(QStringLiteral("{\\rt")));
}

// Inserting: a final paragraph mark ends a paragraph at the cursor; text without one joins it.
TEST(RtfReader, InsertsAtTheCursor)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("ABXC"));
    // Selects the "X" between positions 2 and 3. Inserting replaces the selection, so "ABXC"
    // becomes "ABunoC".
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    RtfReader::insert(QStringLiteral("{\\rtf1 {\\b uno}}"), cursor);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("ABunoC"));
    EXPECT_EQ(formatOf(document, "uno").fontWeight(), QFont::Bold);
    // The bold of the inserted text must not spread to what follows it.
    EXPECT_EQ(formatOf(document, "C").fontWeight(), QFont::Normal);

    // Position 1 lies between "A" and "B". The \par splits the paragraph there: "A" joins "due"
    // and takes its centring, while "BunoC" goes on in a block that stays left-aligned.
    cursor.setPosition(1);
    RtfReader::insert(QStringLiteral("{\\rtf1 \\pard\\qc due\\par}"), cursor);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Adue\nBunoC"));
    EXPECT_EQ(blockFormatOf(document, "Adue").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(blockFormatOf(document, "BunoC").alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

} // namespace
