#include "rtftesthelpers.h"
#include "testsupport.h"

#include <ostream>
#include <vector>

namespace {

// The formats of one run of text that the styles act on.
struct RunFormat {
    QString text;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false;
    double size = 12.0;
    QString family = QStringLiteral("Liberation Serif");
    bool operator==(const RunFormat &) const = default;
};

void PrintTo(const RunFormat &r, std::ostream *os)
{
    *os << '"' << r.text.toStdString() << '"' << (r.bold ? " bold" : "") << (r.italic ? " italic" : "")
        << (r.strike ? " strike" : "") << (r.underline ? " underline" : "") << ' ' << r.size << "pt "
        << r.family.toStdString();
}

RunFormat formatOfRun(const QString &text, const QTextCharFormat &f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return RunFormat {text, f.fontWeight() == QFont::Bold, f.fontItalic(), f.fontStrikeOut(), f.fontUnderline(),
        f.fontPointSize(), families.isEmpty() ? QString() : families.first()};
}

// The document's runs, paragraph after paragraph; neighbours of the same formats make one run.
std::vector<RunFormat> runsOf(const QTextDocument &document)
{
    std::vector<RunFormat> runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            RunFormat run = formatOfRun(it.fragment().text(), it.fragment().charFormat());
            if (!runs.empty()) {
                RunFormat last = runs.back();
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

const QString kHeader = QStringLiteral(
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss Arial;}}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\qc\\b\\fs32 Titolo 1;}{\\*\\cs15 \\i Enfasi;}{\\*\\cs16 \\b Forte;}"
    "{\\*\\cs17 \\ul\\fs20 Nota;}{\\*\\cs18 \\b0 Non grassetto;}{\\*\\cs19 \\plain\\f1 Semplice;}}\r\n");

RunFormat run(const char *text)
{
    return RunFormat {QString::fromUtf8(text)};
}

RunFormat bold(RunFormat r)
{
    r.bold = true;
    return r;
}

RunFormat italic(RunFormat r)
{
    r.italic = true;
    return r;
}

RunFormat struck(RunFormat r)
{
    r.strike = true;
    return r;
}

RunFormat underlined(RunFormat r)
{
    r.underline = true;
    return r;
}

RunFormat sized(double points, RunFormat r)
{
    r.size = points;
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

const StyleCase kStyleCases[] = {
    {"characterStyleInABoldParagraph", "\\pard\\plain\\b\\fs28 Titolo {\\cs15\\i corsivo}\\par",
        {sized(14, bold(run("Titolo "))), sized(14, bold(italic(run("corsivo"))))}},
    {"styleAloneAndTheGroupEnds", "\\pard\\plain\\b\\fs28 Titolo {\\cs15 corsivo} fine\\par",
        {sized(14, bold(run("Titolo "))), sized(14, bold(italic(run("corsivo")))), sized(14, bold(run(" fine")))}},
    {"characterStyleInAStruckPassage", "\\pard\\plain a \\strike segreto {\\cs16 forte} ancora\\strike0  b\\par",
        {run("a "), struck(run("segreto ")), struck(bold(run("forte"))), struck(run(" ancora")), run(" b")}},
    {"styleTurnsOffOnlyWhatItSets", "\\pard\\plain\\b\\i grassetto {\\cs18 tondo}\\par",
        {bold(italic(run("grassetto "))), italic(run("tondo"))}},
    {"paragraphStyleAndCharacterStyle", "\\pard\\plain\\s1 Capitolo {\\cs15 primo}\\par\\pard\\plain testo\\par",
        {sized(16, bold(run("Capitolo "))), sized(16, bold(italic(run("primo")))), run("testo")}},
    {"nestedGroups", "\\pard\\plain a {\\b b {\\cs15 c {\\cs17 d} e} f} g\\par",
        {run("a "), bold(run("b ")), bold(italic(run("c "))), sized(10, underlined(bold(italic(run("d"))))),
            bold(italic(run(" e"))), bold(run(" f")), run(" g")}},
    {"directFormatAfterTheStyle", "\\pard\\plain\\strike a {\\cs16\\b0 b}\\strike0\\par", {struck(run("a b"))}},
    {"plainInTheTextResets", "\\pard\\plain\\b a {\\cs15 b \\plain c} d\\par",
        {bold(run("a ")), bold(italic(run("b "))), run("c"), bold(run(" d"))}},
    {"styleThatStartsWithPlain", "\\pard\\plain\\b\\strike x {\\cs19 y}\\strike0\\par",
        {struck(bold(run("x "))),
            [] {
                RunFormat r = run("y");
                r.family = QStringLiteral("Arial");
                return r;
            }()}},
};

INSTANTIATE_TEST_SUITE_P(
    Stili, RtfStyles, ::testing::ValuesIn(kStyleCases), [](const auto &info) { return std::string(info.param.name); });

} // namespace
