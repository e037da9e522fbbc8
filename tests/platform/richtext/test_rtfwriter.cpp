/*
 * Pins down the exact RTF dialect that RtfWriter produces, because other code searches and cuts
 * that text as a string. Most tests build a small document from pieces, write it, look for literal
 * sequences in the output and read it back to see that the text survived. Two helpers imitate what
 * is done to struck-out passages, and their results must still be readable RTF. The last tests add
 * page size, cell shading and a footer with a page number field.
 */
#include "platform/richtext/documentplaintext.h"
#include "rtftesthelpers.h"
#include "testsupport.h"

#include <QRegularExpression>

namespace {

// A document of plain and struck-out passages: "a " + struck "segreto" + " b".
struct Piece {
    QString text;
    bool strike = false;
    bool bold = false;
};

std::unique_ptr<QTextDocument> documentOf(const QList<QList<Piece>> &paragraphs)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    // A new document already has one empty block, so a block is inserted only from the second
    // paragraph on. An empty list of pieces gives an empty paragraph.
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        if (p > 0)
            cursor.insertBlock();
        for (const Piece &piece : paragraphs[p]) {
            QTextCharFormat format;
            // Both properties are set even when off, so a piece never takes over the look of the
            // one before it.
            format.setFontStrikeOut(piece.strike);
            format.setFontWeight(piece.bold ? QFont::Bold : QFont::Normal);
            cursor.insertText(piece.text, format);
        }
    }
    return document;
}

QString rtfOf(const QTextDocument &document)
{
    // Latin-1 turns each byte into one character, so positions in the string match those in the
    // bytes and a byte above 7f would stay visible.
    return QString::fromLatin1(RtfWriter::write(document));
}

// The privacy masking of printed texts works on the RTF text: each struck passage, from "\strike" to the
// first "\strike0", becomes "DATI OSCURATI"; without masking "\strike " and "\strike0 " are removed.
QString masked(QString rtf)
{
    for (;;) {
        const qsizetype open = rtf.indexOf(QStringLiteral("\\strike"));
        const qsizetype close = rtf.indexOf(QStringLiteral("\\strike0"));
        // "\strike" is also found at the start of "\strike0". If no opening is left before a
        // closing, both searches give the same position and the loop ends; a missing "\strike0"
        // gives -1 and ends it too.
        if (open < 0 || close <= open)
            break;
        // The 8 is the length of "\strike0". Blanks around the passage are trimmed and replaced by
        // the ones in the mask: "a \strike segreto\strike0  b" becomes "a DATI OSCURATI b".
        rtf = rtf.left(open).trimmed() + QStringLiteral(" DATI OSCURATI ") + rtf.mid(close + 8).trimmed();
    }
    return rtf;
}

QString unmasked(QString rtf)
{
    // Each word goes together with the blank that ends it, so the text's own blanks stay. This
    // works only if the writer puts exactly that blank after the word.
    rtf.remove(QStringLiteral("\\strike0 "));
    rtf.remove(QStringLiteral("\\strike "));
    return rtf;
}

TEST(RtfWriter, EndsTheLastParagraphWithParCrLfBraceOnlyAtTheEnd)
{
    // Covers the endings that could differ: no text at all, a plain paragraph, an empty last
    // paragraph and a table at the end.
    std::vector<std::unique_ptr<QTextDocument>> documents;
    documents.push_back(std::make_unique<QTextDocument>());
    documents.push_back(documentOf({{{"uno"}}, {{"due"}}}));
    documents.push_back(documentOf({{{"uno"}}, {}}));
    documents.push_back(documentOf({{{"prima"}}}));
    QTextCursor cursor(documents.back().get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertTable(2, 2);
    for (const auto &document : documents) {
        const QString rtf = rtfOf(*document);
        EXPECT_TRUE(rtf.endsWith(QStringLiteral("\\par\r\n}"))) << rtf.toStdString();
        // The sequence must be unique as well as last, so that a search for it finds the end of
        // the text and not the end of some inner group.
        EXPECT_EQ(rtf.count(QStringLiteral("\\par\r\n}")), 1) << rtf.toStdString();
        EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi\\ansicpg1252")));
    }
}

// Word processors read a text without a generator group as another program's dialect.
TEST(RtfWriter, NamesTheProgramInTheHeader)
{
    const auto document = documentOf({{{"uno"}}});
    // A new cursor stands at the start, so "rosso " goes in front of "uno". The red text also
    // makes the writer need a colour table, whose place relative to the generator group is checked
    // below.
    QTextCursor cursor(document.get());
    QTextCharFormat red;
    red.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("rosso "), red);
    const QString rtf = rtfOf(*document);
    const qsizetype generator = rtf.indexOf(QStringLiteral("{\\*\\generator Valtor;}"));
    ASSERT_GE(generator, 0) << rtf.toStdString();
    EXPECT_GT(generator, rtf.indexOf(QStringLiteral("{\\colortbl "))) << rtf.toStdString();
    EXPECT_LT(generator, rtf.indexOf(QStringLiteral("rosso"))) << rtf.toStdString();
    EXPECT_EQ(documentPlainText(*readRtf(rtf)), QStringLiteral("rosso uno"));
}

// Runs of blanks, leading and trailing blanks are the text's own, not delimiters of control words.
TEST(RtfWriter, KeepsEveryBlank)
{
    const auto document = documentOf({{{"a  b   c"}}, {{"   tre spazi"}},
        {{"x"}, {"  grassetto  ", false, true}, {"  "}}, {{"    "}}, {{" "}, {"  barrato ", true}, {"  fine"}}});
    const QString rtf = rtfOf(*document);
    // The pieces of a paragraph add up: two blanks at the end of the bold piece and two in the
    // next make four after "grassetto".
    const QString expected
        = QStringLiteral("a  b   c\r\n   tre spazi\r\nx  grassetto    \r\n    \r\n   barrato   fine");
    EXPECT_EQ(documentPlainText(*readRtf(rtf)), expected) << rtf.toStdString();
    // Removing the strike words with their delimiters must not take a blank from the text, even
    // though the struck piece begins and ends with blanks.
    EXPECT_EQ(documentPlainText(*readRtf(unmasked(rtf))), expected) << rtf.toStdString();
}

TEST(RtfWriter, OpensStrikeOutWithStrikeAndClosesItWithStrike0)
{
    const auto document
        = documentOf({{{"a "}, {"segreto", true}, {" b "}, {"altro", true, true}, {" c", false, true}}, {{"d"}}});
    const QString rtf = rtfOf(*document);
    // The count includes the blank, so it does not match "\strike0 ", and a passage opened twice
    // would raise it.
    EXPECT_EQ(rtf.count(QStringLiteral("\\strike ")), 2) << rtf.toStdString();
    EXPECT_EQ(rtf.count(QStringLiteral("\\strike0 ")), 2) << rtf.toStdString();
    // No control word may stand directly before \strike. With "\b\strike x", removing "\strike "
    // would leave "\bx", a different word.
    EXPECT_EQ(rtf.count(QRegularExpression(QStringLiteral("\\\\[a-z]+-?[0-9]*\\\\strike"))), 0) << rtf.toStdString();

    EXPECT_EQ(documentPlainText(*readRtf(unmasked(rtf))), QStringLiteral("a segreto b altro c\r\nd"));
    const auto hidden = readRtf(masked(rtf));
    EXPECT_EQ(documentPlainText(*hidden), QStringLiteral("a DATI OSCURATI b DATI OSCURATI c\r\nd"));
    // the formats after a masked passage stay as they were
    EXPECT_EQ(formatOf(*hidden, " c").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatOf(*hidden, "d").fontWeight(), QFont::Normal);
}

// A struck passage is closed at the end of its paragraph, so masking never swallows a paragraph mark.
TEST(RtfWriter, ClosesStrikeOutAtTheEndOfEveryParagraph)
{
    const auto document = documentOf({{{"uno "}, {"due", true}}, {{"tre", true}, {" quattro"}}});
    const QString rtf = rtfOf(*document);
    // The blank after the first mask is text, since it comes before the paragraph mark. The one
    // before the second mask ends a control word, so the second paragraph starts without a blank.
    EXPECT_EQ(documentPlainText(*readRtf(masked(rtf))), QStringLiteral("uno DATI OSCURATI \r\nDATI OSCURATI quattro"));
}

// An empty "forbidden" means there is no such check: contains() is true for an empty string, so it
// has to be left out.
struct CharacterCase {
    const char *name;
    QString text;
    QString expected; // in the RTF
    QString forbidden; // never in the RTF
};
VALTOR_PRINT_CASE_NAME(CharacterCase)

class RtfWriterCharacters : public ::testing::TestWithParam<CharacterCase> { };

TEST_P(RtfWriterCharacters, AreWrittenInTheDialect)
{
    const CharacterCase &c = GetParam();
    const auto document = documentOf({{{c.text}}});
    const QString rtf = rtfOf(*document);
    EXPECT_TRUE(rtf.contains(c.expected)) << rtf.toStdString();
    if (!c.forbidden.isEmpty()) {
        EXPECT_FALSE(rtf.contains(c.forbidden)) << rtf.toStdString();
    }
    // The spelling in the RTF is fixed by the case, but it must also read back as the original
    // character.
    EXPECT_EQ(readRtf(rtf)->firstBlock().text(), c.text);
    for (QChar ch : rtf)
        EXPECT_LT(ch.unicode(), 0x80) << rtf.toStdString();
}

const CharacterCase kCharacterCases[] = {
    {"Euro", QString::fromUtf8("€ 100"), "\\'80 100", "\\u8364"},
    {"NoBreakSpace", QString::fromUtf8("10\u00a0mq"), "10\\'a0mq", "\\~"},
    {"Accents", QString::fromUtf8("perché così"), "perch\\'e9 cos\\'ec", ""},
    {"Quotes", QString::fromUtf8("l’immobile “A”"), "l\\'92immobile \\'93A\\'94", "\\rquote"},
    {"OutsideTheCodePage", QString::fromUtf8("ł中語"), "\\u322?\\u20013?\\u-30050?", ""},
    {"Braces", "a{b}c\\d", "a\\{b\\}c\\\\d", ""},
    {"Tab", "a\tb", "a\\tab b", ""},
};

INSTANTIATE_TEST_SUITE_P(Dialect, RtfWriterCharacters, ::testing::ValuesIn(kCharacterCases),
    [](const auto &info) { return std::string(info.param.name); });

// A placeholder is one run of text even when its format changes inside it; paragraphs are never wrapped.
TEST(RtfWriter, KeepsPlaceholdersWhole)
{
    // The bold begins inside the first placeholder and ends inside the second, so a switch written
    // exactly where the format changes would split both names.
    const auto document = documentOf({{{"Vedi $ELENCO"}, {"IMMOBILI$ e ~$SPESE-", false, true}, {"LOTTI$ fine"}},
        {{QString(3000, u'x') + " $TRIBUNALE$"}}});
    const QString rtf = rtfOf(*document);
    EXPECT_TRUE(rtf.contains(QStringLiteral("$ELENCOIMMOBILI$"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("~$SPESE-LOTTI$"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral(" $TRIBUNALE$\\par\r\n"))) << rtf.toStdString();
    // If the long paragraph were wrapped, one of its lines would hold an "x" without ending in
    // \par.
    for (const QString &line : rtf.split(QStringLiteral("\r\n"))) {
        if (line.contains(u'x')) {
            EXPECT_TRUE(line.endsWith(QStringLiteral("\\par")));
        }
    }
}

// The composer removes the opening of a centred paragraph that starts with the euro sign.
TEST(RtfWriter, WritesACentredEuroParagraphAsPardQcEuro)
{
    auto document = documentOf({{{"Totale"}}, {{QString::fromUtf8("€ 1.000"), false, true}}});
    QTextCursor cursor(document->lastBlock());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.setBlockFormat(centred);
    QString rtf = rtfOf(*document);
    // Nothing may stand between \qc and the euro sign, so the bold of this paragraph has to be
    // switched on before \pard.
    const QString opening = QStringLiteral("\\pard\\qc\\'80 ");
    ASSERT_TRUE(rtf.contains(opening + "1.000\\par")) << rtf.toStdString();
    // cut out, it leaves the rest of the paragraph and its formats readable
    rtf.remove(rtf.indexOf(opening), opening.size());
    const auto cut = readRtf(rtf);
    EXPECT_EQ(cut->lastBlock().text(), QStringLiteral("1.000"));
    EXPECT_EQ(formatOf(*cut, "1.000").fontWeight(), QFont::Bold);
}

} // namespace

namespace {

TEST(RtfWriterPagina, ThePageAndTheCellShadingTravelWithTheText)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Titolo"));
    QTextTable *table = cursor.insertTable(1, 2);
    QTextTableCellFormat cell = table->cellAt(0, 1).format().toTableCellFormat();
    cell.setBackground(QColor(192, 192, 192));
    // The cell's format is a copy, so the shading takes effect only when it is set back.
    table->cellAt(0, 1).setFormat(cell);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("grigia"));
    // The values are in the order width, height, left, top, right, bottom, while the RTF names
    // right before top. They all differ, so two swapped margins would be noticed.
    const RtfPageSetup page {11906, 16838, 850, 900, 950, 1000};
    const QByteArray rtf = RtfWriter::write(document, page, nullptr, nullptr);
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl850\\margr950\\margt900\\margb1000"));
    QTextDocument letto;
    RtfPageSetup lettaPagina;
    RtfReader::read(rtf, letto, &lettaPagina);
    EXPECT_EQ(lettaPagina, page);
    QTextTable *t = nullptr;
    // Keeps the first table among the frames of the document and ignores later ones.
    for (QTextFrame *f : letto.rootFrame()->childFrames())
        t = t ? t : qobject_cast<QTextTable *>(f);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cellAt(0, 1).format().background().color(), QColor(192, 192, 192));
    // The shading must stay with its own cell and not spread to its neighbour.
    EXPECT_EQ(t->cellAt(0, 0).format().background().style(), Qt::NoBrush);
}

TEST(RtfWriterPagina, HeaderAndFooterComeBeforeTheTextWithThePageNumberField)
{
    QTextDocument testo, piede;
    QTextCursor(&testo).insertText(QStringLiteral("Corpo"));
    QTextCursor c(&piede);
    c.insertText(QStringLiteral("Pagina "));
    QTextCharFormat campo;
    // The page number is an object replacement character marked with this property; the writer
    // turns it into a PAGE field with "1" as the stored result.
    campo.setProperty(kPageNumberFieldProperty, true);
    c.insertText(QString(QChar::ObjectReplacementCharacter), campo);
    const QByteArray rtf = RtfWriter::write(testo, {}, nullptr, &piede);
    const qsizetype footer = rtf.indexOf("{\\footer");
    ASSERT_GE(footer, 0);
    EXPECT_LT(footer, rtf.indexOf("Corpo"));
    EXPECT_GT(rtf.indexOf("{\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}"), footer);
    // A default page setup writes no paper size, so the text does not impose one on whoever reads
    // it.
    EXPECT_FALSE(rtf.contains("\\paperw"));
    // Readers skip the footer: the text is the body's.
    QTextDocument letto;
    RtfReader::read(rtf, letto);
    EXPECT_EQ(letto.toPlainText(), QStringLiteral("Corpo"));
}

} // namespace
