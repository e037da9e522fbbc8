/*
 * Feeds broken and extreme RTF to the reader and expects whatever text can be saved. The table of
 * cases gives each input with its plain text, which must also survive being written out and read
 * again. The two plain tests take an oversized table row and the stored input files; for the
 * files, getting through reading, writing and reading again is the whole check.
 */
#include "platform/richtext/documentplaintext.h"
#include "rtftesthelpers.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace {

struct DamagedCase {
    const char *name;
    QByteArray rtf;
    QString text; // the plain text read
};
VALTOR_PRINT_CASE_NAME(DamagedCase)

class RtfDamaged : public ::testing::TestWithParam<DamagedCase> { };

// Damaged texts give what could be read, never a crash or an endless loop.
TEST_P(RtfDamaged, GivesWhatCouldBeRead)
{
    const DamagedCase &c = GetParam();
    const auto document = readRtf(c.rtf);
    EXPECT_EQ(documentPlainText(*document), c.text);
    // what is written of it reads back the same
    EXPECT_EQ(documentPlainText(*readRtf(RtfWriter::write(*document))), c.text);
}

const DamagedCase kDamagedCases[] = {
    {"UnbalancedBraces", "{\\rtf1 uno {\\b due {\\i tre", "uno due tre"},
    {"ExtraClosingBraces", "{\\rtf1 uno}}} due", "uno"},
    {"TruncatedInAControlWord", "{\\rtf1 uno\\pa", "uno"},
    {"TruncatedInAnEscape", "{\\rtf1 uno \\'e", "uno "},
    {"TruncatedInAPicture", "{\\rtf1 uno {\\pict\\pngblip 89504e470d0a", "uno "},
    {"TruncatedInATable", "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b", "a\tb"},
    {"HugeNumbers", "{\\rtf1 \\fs99999999999999999999\\li-99999999999999 \\sl99999999999 \\tx999999999 a\\par}", "a"},
    {"HugeUnicodeSkip", "{\\rtf1 \\uc999999999 \\u8364 abc\\par}", "€"},
    {"HugeBinaryLength", "{\\rtf1 a{\\bin999999999 xyz}}", "a"},
    {"BinaryBlobInText", QByteArray("{\\rtf1 a\x01\x02\x7f\xff\xfe\x00z\\par}", 19), QString::fromUtf8("aÿþz")},
    {"DeepNesting", QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + "a" + QByteArray(100000, '}') + " b}", "a b"},
    {"RowWithoutCells", "{\\rtf1 \\trowd\\row a\\par}", "a"},
    {"CellWithoutTable", "{\\rtf1 a\\cell b\\row c\\par}", "a\tb\r\nc"},
    {"ContinuedMergeWithoutStart", "{\\rtf1 \\trowd\\clvmrg\\cellx1000\\intbl a\\cell\\row}", ""},
    {"NegativeUnicode", "{\\rtf1 \\u-1?\\u-32768?\\par}", QString(QChar(0xFFFF)) + QChar(0x8000)},
    {"UnknownDestinations", "{\\rtf1 {\\*\\nuova {testo}}{\\*\\b no}a\\par}", "a"},
    {"EmptyDocument", "{\\rtf}", ""},
};

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Inputs, RtfDamaged, ::testing::ValuesIn(kDamagedCases),
    [](const auto &info) { return std::string(info.param.name); });

// A row of absurd cells keeps every cell's text.
TEST(RtfDamaged, KeepsTheTextOfTooManyCells)
{
    // All 10000 cell edges lie at the same position, and only 100 cells have text.
    const QByteArray rtf = "{\\rtf1 \\trowd" + QByteArray("\\cellx10").repeated(10000) + "\\intbl "
        + QByteArray("x\\cell ").repeated(100) + "\\row}";
    const auto document = readRtf(rtf);
    EXPECT_EQ(documentPlainText(*document).count(u'x'), 100);
    QTextTable *table = firstTable(*document);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->columns(), 63);
}

// Inputs that once failed the fuzzer, kept as regression cases.
TEST(RtfDamaged, ReadsTheFuzzerRegressions)
{
    const QDir folder(sourcePath(QStringLiteral("tests/fixtures/richtext/fuzz")));
    const QStringList files = folder.entryList(QDir::Files);
    // A missing or empty folder must not pass as success.
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray data = file.readAll();
        // Inputs without a header get one, so that every file starts as RTF.
        if (!data.startsWith("{\\rtf"))
            data.prepend("{\\rtf1 ");
        const auto document = readRtf(data);
        readRtf(RtfWriter::write(*document));
    }
}

} // namespace
