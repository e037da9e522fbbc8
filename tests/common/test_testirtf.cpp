/*
 * Exercises the RTF text helpers: extracting plain text, dropping the final empty paragraph,
 * inserting one editor's content into another and applying the case markers written in a text.
 * String helpers are checked with tables of input and expected output. Helpers that change a
 * document run on a real QTextDocument or QTextEdit, whose text, character formats and caret are
 * read afterwards. For formats, note that QTextCursor::charFormat() describes the character before
 * the cursor, so position 3 reports on the third character.
 */
#include "common/testirtf.h"
#include "platform/core/valtorerror.h"
#include "platform/richtext/rtfreader.h"
#include "testsupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

struct TestoCase {
    const char *name;
    QString rtf;
    // Paragraphs and line breaks both come out as "\r\n", and breaks at the end are dropped,
    // however many there are.
    QString testo;
};
VALTOR_PRINT_CASE_NAME(TestoCase)

class TestoDaRTFCase : public ::testing::TestWithParam<TestoCase> { };

TEST_P(TestoDaRTFCase, GivesWhatTheUserSees)
{
    EXPECT_EQ(TestoDaRTF(GetParam().rtf), GetParam().testo);
}

// In a table the cells of a row are separated by a tab and the row ends like a paragraph, hence
// "a\tb\r\nfine". Input that is not RTF is accepted as plain text and loses its final break too.
const TestoCase kTestoCases[] = {
    {"Empty", "", ""},
    {"Paragraphs", "{\\rtf1\\ansi uno\\par due\\par\r\n}", "uno\r\ndue"},
    {"TrailingEmptyParagraphs", "{\\rtf1 uno\\par\\par\\par}", "uno"},
    {"FormatsAndEscapes", "{\\rtf1 {\\b Perch\\'e9} \\strike cos\\'ec\\strike0  \\'80 10\\tab x\\par}",
        QString::fromUtf8("Perché così € 10\tx")},
    {"LineBreak", "{\\rtf1 a\\line b\\par}", "a\r\nb"},
    {"Table", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row\\pard fine\\par}",
        "a\tb\r\nfine"},
    {"WithoutFinalParagraphMark", "{\\rtf1 uno}", "uno"},
    {"PlainText", "non RTF\r\n", "non RTF"},
};

INSTANTIATE_TEST_SUITE_P(Testi, TestoDaRTFCase, ::testing::ValuesIn(kTestoCases),
    [](const auto &info) { return std::string(info.param.name); });

struct ParagrafoCase {
    const char *name;
    QString rtf;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(ParagrafoCase)

class TogliParagrafoFinaleRTFCase : public ::testing::TestWithParam<ParagrafoCase> { };

TEST_P(TogliParagrafoFinaleRTFCase, RemovesTheFinalEmptyParagraph)
{
    EXPECT_EQ(TogliParagrafoFinaleRTF(GetParam().rtf), GetParam().atteso);
}

// Between the last \par and the closing brace only line breaks are tolerated, and anything after
// the brace, such as breaks and a NUL, is cut. A blank after \par is enough to leave the text
// unchanged. Several empty paragraphs are removed together.
const ParagrafoCase kParagrafoCases[] = {
    {"FinalParagraph", "{\\rtf1 testo\\par\r\n}", "{\\rtf1 testo}"},
    {"NulAndLineBreaks", QStringLiteral("{\\rtf1 testo\\par\r\n}\r\n\r\n") + QChar(u'\0'), "{\\rtf1 testo}"},
    {"SeveralEmptyParagraphs", "{\\rtf1 testo\\par\r\n\\par\r\n}", "{\\rtf1 testo}"},
    {"NoFinalParagraph", "{\\rtf1 testo}", "{\\rtf1 testo}"},
    {"ParagraphMarkWithABlank", "{\\rtf1 testo\\par }", "{\\rtf1 testo\\par }"},
};

INSTANTIATE_TEST_SUITE_P(Testi, TogliParagrafoFinaleRTFCase, ::testing::ValuesIn(kParagrafoCases),
    [](const auto &info) { return std::string(info.param.name); });

// Inserted into another text, a fragment without its final paragraph joins the paragraph it lands in.
TEST(TogliParagrafoFinaleRTF, LetsAFragmentJoinTheParagraphItIsInsertedIn)
{
    QTextDocument destinazione;
    QTextCursor cursore(&destinazione);
    cursore.insertText(QStringLiteral("prima dopo"));
    // Position 6 is just after "prima ". The fragment ends with its own blank, so the words join
    // as "prima inserito dopo"; with the final \par kept, "dopo" would begin a new paragraph.
    cursore.setPosition(6);
    RtfReader::insert(TogliParagrafoFinaleRTF(QStringLiteral("{\\rtf1 inserito \\par\r\n}")), cursore);
    EXPECT_EQ(destinazione.toPlainText(), QStringLiteral("prima inserito dopo"));
}

TEST(InserisciRTF, InsertsTheSourceAtTheTargetSelectionKeepingItsFormats)
{
    QTextEdit sorgente;
    QTextCursor s(sorgente.document());
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    s.insertText(QStringLiteral("uno"), grassetto);
    // The empty format is passed explicitly, because insertText() without one would carry on the
    // bold of the text before it.
    s.insertText(QStringLiteral(" due"), QTextCharFormat());

    QTextEdit destinazione;
    destinazione.setPlainText(QStringLiteral("AB-XY-CD"));
    QTextCursor selezione = destinazione.textCursor();
    selezione.setPosition(2);
    // Positions 2 to 6 select "-XY-", the part that the insertion has to replace.
    selezione.setPosition(6, QTextCursor::KeepAnchor);
    destinazione.setTextCursor(selezione);

    InserisciRTF(sorgente, destinazione);
    // the source ends with its paragraph mark: the rest of the target starts a new paragraph
    EXPECT_EQ(destinazione.toPlainText(), QStringLiteral("ABuno due\nCD"));
    // Guards against an insertion that switches screen updates off and leaves the editor frozen.
    EXPECT_TRUE(destinazione.updatesEnabled());
    QTextCursor c(destinazione.document());
    // Position 3 reports on the "u" of "uno" and position 7 on the "d" of " due", one character
    // from each format of the source.
    c.setPosition(3);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(7);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
    // The caret ends after the inserted text: 2 characters of "AB", 7 of "uno due" and 1 paragraph
    // mark make 10, the start of "CD".
    EXPECT_EQ(destinazione.textCursor().position(), 10);
}

struct MaiuscoleCase {
    const char *name;
    QString testo;
    QString atteso;
};
VALTOR_PRINT_CASE_NAME(MaiuscoleCase)

class ApplicaMaiuscoleTestoCase : public ::testing::TestWithParam<MaiuscoleCase> { };

TEST_P(ApplicaMaiuscoleTestoCase, AppliesTheCaseMarkers)
{
    QTextEdit editor;
    editor.setPlainText(GetParam().testo);
    ApplicaMaiuscoleTesto(editor);
    EXPECT_EQ(editor.toPlainText(), GetParam().atteso);
}

// Marker names match in any case but must be spelled exactly, and a marker without a later closing
// bracket stays as it is. Only ASCII letters change, so "città" becomes "CITTà". In MarkersInOrder
// the first-letter marker has to be resolved before the lower-case one: the other way round, the
// inner marker would act last and give "Abc" instead of "abc".
const MaiuscoleCase kMaiuscoleCases[] = {
    {"AllUpper", "in TuttoMaiuscolo[via roma] n. 1", "in VIA ROMA n. 1"},
    {"FirstLetter", "comune di PrimaLetteraMaiuscola[roma]", "comune di Roma"},
    {"AllLower", "TuttoMinuscolo[VIA ROMA]", "via roma"},
    {"MarkerInAnyCase", "tuttomaiuscolo[a] PRIMALETTERAMAISCOLA[b] primaletteramaiuscola[c]",
        "A PRIMALETTERAMAISCOLA[b] C"},
    {"SeveralMarkers", "TuttoMaiuscolo[a] e TuttoMaiuscolo[b], PrimaLetteraMaiuscola[c]", "A e B, C"},
    {"OnlyAsciiLetters", QString::fromUtf8("TuttoMaiuscolo[città] TuttoMinuscolo[PERCHÉ]"),
        QString::fromUtf8("CITTà perchÉ")},
    {"MarkersInOrder", "TuttoMinuscolo[PrimaLetteraMaiuscola[aBC]]", "abc"},
    {"EmptyContent", "x TuttoMaiuscolo[] y", "x  y"},
    {"AcrossParagraphs", "TuttoMaiuscolo[uno\ndue]", "UNO\nDUE"},
    {"MarkerNeverClosed", "TuttoMaiuscolo[via roma", "TuttoMaiuscolo[via roma"},
    {"ClosingBracketOnlyBefore", "a] TuttoMaiuscolo[b", "a] TuttoMaiuscolo[b"},
    {"NoMarker", "testo [normale]", "testo [normale]"},
};

INSTANTIATE_TEST_SUITE_P(Testi, ApplicaMaiuscoleTestoCase, ::testing::ValuesIn(kMaiuscoleCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ApplicaMaiuscoleTesto, KeepsTheFormatsOfTheText)
{
    QTextDocument documento;
    QTextCursor cursore(&documento);
    QTextCharFormat grassetto;
    grassetto.setFontWeight(QFont::Bold);
    cursore.insertText(QStringLiteral("TuttoMaiuscolo[via "));
    // The bracketed content changes format halfway, so replacing it as one piece with a single
    // format would fail the checks below.
    cursore.insertText(QStringLiteral("roma"), grassetto);
    cursore.insertText(QStringLiteral("] fine"), QTextCharFormat());
    ApplicaMaiuscoleTesto(documento);
    EXPECT_EQ(documento.toPlainText(), QStringLiteral("VIA ROMA fine"));
    QTextCursor c(&documento);
    // In "VIA ROMA" position 6 reports on the "O", which was bold, and position 3 on the "A" of
    // "VIA", which was not.
    c.setPosition(6);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(3);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
