// Reading and writing the RTF of a 200-page report text, beside Qt building the same document from HTML.
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>

namespace {

// About 3000 characters a page: 200 pages of paragraphs with bold, italic, struck-out passages and
// placeholders, and a small table every ten pages.
std::unique_ptr<QTextDocument> reportDocument()
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Arial")});
    plain.setFontPointSize(11);
    // The variants are copies of `plain` because `insertText` applies exactly the format it is
    // given; a format with only the weight set would lose the font and size.
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain;
    italic.setFontItalic(true);
    QTextCharFormat struck = plain;
    struck.setFontStrikeOut(true);
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setBottomMargin(8);
    const QString sentence = QString::fromUtf8(
        "L'immobile oggetto di stima è sito nel Comune di $COMUNE$, in via Roma n. 12, al piano secondo, e "
        "risulta censito al catasto fabbricati con una superficie commerciale di 95 m² e un valore di € 120.000. ");
    for (int page = 0; page < 200; ++page) {
        for (int paragraph = 0; paragraph < 6; ++paragraph) {
            cursor.insertBlock(justified);
            // Each paragraph has five runs, bold, plain, struck out, italic and plain, so writer
            // and reader meet a change of format at each boundary.
            cursor.insertText(QStringLiteral("Paragrafo %1.%2 ").arg(page + 1).arg(paragraph + 1), bold);
            cursor.insertText(sentence, plain);
            cursor.insertText(QStringLiteral("Proprietario Mario Rossi"), struck);
            cursor.insertText(QStringLiteral(", nota in corsivo. "), italic);
            cursor.insertText(sentence, plain);
        }
        // True for pages 9, 19 and so on to 199 counted from 0, which gives 20 tables.
        if (page % 10 == 9) {
            QTextTable *table = cursor.insertTable(4, 3);
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("cella %1").arg(r * 3 + c));
            }
            // `insertTable` leaves the cursor in the first cell. The position after the table's
            // last one is outside it; without this step the following pages would be written into
            // that cell.
            cursor.setPosition(table->lastPosition() + 1);
        }
    }
    return document;
}

// Built on the first call, which comes from a benchmark and so after `main` has created the
// application object that fonts need. The callers fetch it before their loops, so building it is
// not timed.
const QTextDocument &report()
{
    static const auto document = reportDocument();
    return *document;
}

void BM_RtfWrite(benchmark::State &state)
{
    const QTextDocument &document = report();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter::write(document);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);

// The input is what `RtfWriter` produces, so a change in the writer also changes what is measured
// here. Creating and destroying the document is part of each pass.
void BM_RtfRead(benchmark::State &state)
{
    const QByteArray rtf = RtfWriter::write(report());
    for (auto _ : state) {
        QTextDocument document;
        RtfReader::read(rtf, document);
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.counters["bytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

// Qt's own HTML import of the same document, for comparison.
void BM_HtmlRead(benchmark::State &state)
{
    const QString html = report().toHtml();
    for (auto _ : state) {
        QTextDocument document;
        document.setHtml(html);
        benchmark::DoNotOptimize(document.characterCount());
    }
    // Counted as UTF-8, to be comparable with the byte counts of the RTF; the length of the
    // QString would count UTF-16 units.
    state.counters["bytes"] = double(html.toUtf8().size());
}
BENCHMARK(BM_HtmlRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is constructed, since that is when Qt chooses its
    // platform. With it the benchmarks run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
