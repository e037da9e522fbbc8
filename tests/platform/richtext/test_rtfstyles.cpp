/*
 * Checks how styles from an RTF style sheet combine with the direct formats around them. Each case
 * reads a body behind a shared header, flattens the document into runs of equally formatted text
 * and compares them with the expected list, then does the same with what the writer makes of the
 * document. Runs compare by text, weight, italic, strike-out, underline, size and family, so a
 * style that drops or adds one of these shows up as a different list.
 */
#include "rtftesthelpers.h"
#include "testsupport.h"

#include <initializer_list>
#include <ostream>
#include <vector>

namespace {

// The formats of one run of text that the styles act on.
struct RunFormat {
    // The defaults describe text after \plain under this file's header: 12 pt in font \f0. Change
    // them together with kHeader, since the expected runs rely on both.
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false;
    double size = 12.0;
    QString family = QStringLiteral("Liberation Serif");
    // Compares each member, the size exactly as a double. A new member takes part in the
    // comparison and in the merging of runs without further code.
    bool operator==(const RunFormat &) const = default;
};

// Found by GoogleTest through the namespace of RunFormat; without it a mismatch would be printed
// as raw bytes.
void PrintTo(const RunFormat &r, std::ostream *os)
{
    *os << '"' << r.text.toStdString() << '"' << (r.bold ? " bold" : "") << (r.italic ? " italic" : "")
        << (r.strike ? " strike" : "") << (r.underline ? " underline" : "") << ' ' << r.size << "pt "
        << r.family.toStdString();
}

RunFormat formatOfRun(const QString &text, const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    // A format without a family gives an empty name, which differs from the default and so fails
    // visibly in a comparison.
    return RunFormat {text, f.fontWeight() == QFont::Bold, f.fontItalic(), f.fontStrikeOut(), f.fontUnderline(),
        f.fontPointSize(), families.isEmpty() ? QString() : families.first()};
}

// The document's runs, paragraph after paragraph; neighbours of the same formats make one run.
std::vector<RunFormat> runsOf(const QTextDocument &document)
{
    // The list is shared by the paragraphs, so two neighbours of the same format merge across a
    // paragraph end, and the end itself leaves no mark in the result.
    std::vector<RunFormat> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            RunFormat run = formatOfRun(it.fragment().text(), it.fragment().charFormat());
            if (!runs.empty()) {
                RunFormat last = runs.back();
                // Giving the copy the new run's text makes the comparison depend on the formats
                // alone.
                last.text = run.text;
                if (last == run) {
                    runs.back().text += run.text;
                    continue;
                }
            }
            runs.push_back(run);
        }
    }
    return runs;
}

// Style \s1 is for paragraphs, \cs15 to \cs19 are for characters. \cs18 switches bold off instead
// of on, and \cs19 opens with \plain, so it clears the earlier formats before it sets Arial.
const QString kHeader = QStringLiteral(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss Arial;}}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs32 Titolo 1;}{\\*\\cs15 \\i Enfasi;}{\\*\\cs16 \\b Forte;}"
    "{\\*\\cs17 \\ul\\fs20 Nota;}{\\*\\cs18 \\b0 Non grassetto;}{\\*\\cs19 \\plain\\f1 Semplice;}}\r\n");

// Pointers to members let a case list its flags by name, as in {kBold, kItalic}, in place of a row
// of true and false.
constexpr auto kBold = &RunFormat::bold;
constexpr auto kItalic = &RunFormat::italic;
constexpr auto kStrike = &RunFormat::strike;
constexpr auto kUnderline = &RunFormat::underline;

// Builds an expected run; what is not given keeps the default look, so a case spells out just the
// differences.
RunFormat run(const char *text, std::initializer_list<bool RunFormat::*> flags = {}, double size = 12.0,
    const char *family = "Liberation Serif")
{
    RunFormat r {QString::fromUtf8(text)};
    for (bool RunFormat::*flag : flags)
        r.*flag = true;
    r.size = size;
    r.family = QString::fromUtf8(family);
    return r;
}

struct StyleCase {
    const char *name;
    QString body; // after the header with the style sheet, without the final "}"
    std::vector<RunFormat> runs;
};
VALTOR_PRINT_CASE_NAME(StyleCase)

class RtfStyles : public ::testing::TestWithParam<StyleCase> { };

// A style adds its formats to the character state; only "\plain" resets it.
TEST_P(RtfStyles, AddTheirFormatsToTheRun)
{
    const StyleCase &c = GetParam();
    const auto document = readRtf(kHeader + c.body + u'}');
    EXPECT_EQ(runsOf(*document), c.runs);

    // What we write of it reads the same.
    EXPECT_EQ(runsOf(*readRtf(RtfWriter::write(*document))), c.runs);
}

// Sizes are halved from \fs: \fs28 is 14 pt, \fs32 of \s1 is 16. In "nestedGroups" the run "d"
// gathers bold from \b, italic from \cs15, underline and 10 pt from \cs17, and each closing brace
// takes one layer away. In "directFormatAfterTheStyle" \b0 cancels the bold of \cs16, so "a " and
// "b" have the same formats and merge into one run.
const StyleCase kStyleCases[] = {
    {"characterStyleInABoldParagraph", "\\pard\\plain\\b\\fs28 Titolo {\\cs15\\i corsivo}\\par",
        {run("Titolo ", {kBold}, 14), run("corsivo", {kBold, kItalic}, 14)}},
    {"styleAloneAndTheGroupEnds", "\\pard\\plain\\b\\fs28 Titolo {\\cs15 corsivo} fine\\par",
        {run("Titolo ", {kBold}, 14), run("corsivo", {kBold, kItalic}, 14), run(" fine", {kBold}, 14)}},
    {"characterStyleInAStruckPassage", "\\pard\\plain a \\strike segreto {\\cs16 forte} ancora\\strike0  b\\par",
        {run("a "), run("segreto ", {kStrike}), run("forte", {kStrike, kBold}), run(" ancora", {kStrike}), run(" b")}},
    {"styleTurnsOffOnlyWhatItSets", "\\pard\\plain\\b\\i grassetto {\\cs18 tondo}\\par",
        {run("grassetto ", {kBold, kItalic}), run("tondo", {kItalic})}},
    {"paragraphStyleAndCharacterStyle", "\\pard\\plain\\s1 Capitolo {\\cs15 primo}\\par\\pard\\plain testo\\par",
        {run("Capitolo ", {kBold}, 16), run("primo", {kBold, kItalic}, 16), run("testo")}},
    {"nestedGroups", "\\pard\\plain a {\\b b {\\cs15 c {\\cs17 d} e} f} g\\par",
        {run("a "), run("b ", {kBold}), run("c ", {kBold, kItalic}), run("d", {kBold, kItalic, kUnderline}, 10),
            run(" e", {kBold, kItalic}), run(" f", {kBold}), run(" g")}},
    {"directFormatAfterTheStyle", "\\pard\\plain\\strike a {\\cs16\\b0 b}\\strike0\\par", {run("a b", {kStrike})}},
    {"plainInTheTextResets", "\\pard\\plain\\b a {\\cs15 b \\plain c} d\\par",
        {run("a ", {kBold}), run("b ", {kBold, kItalic}), run("c"), run(" d", {kBold})}},
    {"styleThatStartsWithPlain", "\\pard\\plain\\b\\strike x {\\cs19 y}\\strike0\\par",
        {run("x ", {kBold, kStrike}), run("y", {}, 12, "Arial")}},
};

INSTANTIATE_TEST_SUITE_P(
    Stili, RtfStyles, ::testing::ValuesIn(kStyleCases), [](const auto &info) { return std::string(info.param.name); });

} // namespace
