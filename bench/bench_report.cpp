// A 100-page report of boxed text sections, rich text and pictures, drawn and written as PDF by our report
// engine, beside Qt's own QTextDocument::print of the same sections, texts and pictures into a PDF.
#include "composition/stampasezioni.h"
#include "platform/report/report.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <benchmark/benchmark.h>

namespace {

// Sections of both reports: about 100 pages of ours.
constexpr int sections = 134;

// Built once and returned by reference, so the timed loops of both benchmarks pay for repeating
// the text but not for creating it.
const QString &paragraph()
{
    static const QString text = QStringLiteral(
        "L'unità immobiliare oggetto di stima è un appartamento al secondo piano di un fabbricato condominiale "
        "in buono stato di conservazione, con finiture di pregio, impianti a norma e una superficie commerciale "
        "di circa 120 mq; il valore di mercato è stimato per confronto diretto con beni simili della zona. ");
    return text;
}

// The braces limit each format to its group: bold ends after "principale" and italic after
// "copertura a falde". The Qt benchmark has the same words as HTML, so a change here must be made
// there too.
const QString &richText()
{
    static const QString rtf = QStringLiteral(
        "{\\rtf1 Il fabbricato {\\b principale} si sviluppa su tre piani fuori terra, con {\\i copertura a falde} "
        "e facciate intonacate; gli spazi comuni sono in buone condizioni e l'accesso avviene dalla via "
        "pubblica attraverso un cortile privato.\\par}");
    return rtf;
}

// A new QImage of this kind has undefined pixels, so the first fill covers the whole area before
// the smaller rectangle is drawn over it.
const QImage &photo()
{
    static const QImage image = [] {
        QImage i(800, 400, QImage::Format_RGB32);
        QPainter p(&i);
        p.fillRect(i.rect(), QColor(120, 150, 110));
        p.fillRect(QRect(100, 80, 300, 200), QColor(200, 190, 160));
        return i;
    }();
    return image;
}

// Composing and writing are both timed. Each pass starts from a new Report and writes to the same
// path, so the passes leave one file in the temporary folder.
void BM_Report100Pages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    const QString font = QStringLiteral("Liberation Sans");
    int made = 0;
    for (auto _ : state) {
        Report report;
        // Set before `begin()` so that it is in place from the first page. It puts the footer 2
        // units below the top edge of the bottom margin. The total is not known while pages are
        // still being added, so a macro stands in its place in the text.
        report.pageEnding = [](Report &r) {
            r.setYPos(r.pageHeight() - r.marginBottom() + 2);
            r.setFontSize(9);
            r.printRight(QStringLiteral("Pagina %1 di %2").arg(r.currentPage()).arg(Report::totalPagesMacro()), 195);
        };
        report.begin();
        for (int n = 1; n <= sections; ++n) {
            StampaSezioneTesto(report, QStringLiteral("Descrizione %1").arg(n), true, SezioneGiustificata,
                paragraph().repeated(4), font);
            StampaSezioneTestoRTF(report, QStringLiteral("Stato del fabbricato"), false, richText(), font);
            // The picture is placed at a fixed position and cannot flow on to the next page like
            // text, so room is checked first: with 21 lines left a new page is started, with 22
            // the picture stays on this one.
            if (report.linesLeft() < 22)
                report.newPage();
            StampaImmagine(report, nullptr, &photo(), 15, report.yPos(), 180, 85, 0, 0);
            // The 90 units are the 85 given for the picture and a gap of 5 before the next
            // section.
            report.setYPos(report.yPos() + 90);
        }
        report.end();
        if (!report.writePdf(file))
            state.SkipWithError("PDF not written");
        made = report.pageCount();
    }
    state.counters["pages"] = made;
    // The library multiplies the value by the number of iterations and divides by the time: 100
    // pages a pass, with 10 passes in 2 seconds, give 500 pages per second.
    state.counters["pages_per_second"]
        = benchmark::Counter(double(made), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Report100Pages)->Unit(benchmark::kMillisecond);

// Qt's own path: the same texts and pictures in a QTextDocument, printed into a PDF.
void BM_QTextDocumentPrint(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("document.pdf"));
    int made = 0;
    for (auto _ : state) {
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 10));
        // The picture is registered under the name that the image format uses below; the two must
        // match for the document to find it. Each pass has a new document, so the registration is
        // repeated.
        doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("foto.png")), photo());
        QTextCursor c(&doc);
        QTextBlockFormat justified;
        justified.setAlignment(Qt::AlignJustify);
        QTextCharFormat title;
        title.setFontWeight(QFont::Bold);
        title.setFontPointSize(13);
        QTextCharFormat plain;
        plain.setFontPointSize(10);
        for (int n = 1; n <= sections; ++n) {
            // A default block format is passed for the heading, so that it does not take over the
            // justified alignment of the text before it.
            c.insertBlock(QTextBlockFormat(), title);
            c.insertText(QStringLiteral("Descrizione %1").arg(n));
            c.insertBlock(justified, plain);
            c.insertText(paragraph().repeated(4));
            c.insertBlock(QTextBlockFormat(), title);
            c.insertText(QStringLiteral("Stato del fabbricato"));
            c.insertBlock(justified, plain);
            c.insertHtml(QStringLiteral("Il fabbricato <b>principale</b> si sviluppa su tre piani fuori terra, con "
                                        "<i>copertura a falde</i> e facciate intonacate; gli spazi comuni sono in "
                                        "buone condizioni e l'accesso avviene dalla via pubblica attraverso un "
                                        "cortile privato."));
            // Starts a new block so that the picture does not continue the last line of text. Its
            // 640 by 320 keeps the 2:1 shape of the 800 by 400 image.
            c.insertBlock();
            QTextImageFormat image;
            image.setName(QStringLiteral("foto.png"));
            image.setWidth(640);
            image.setHeight(320);
            c.insertImage(image);
        }
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        // Laid out on the writer's pages, as print() does, so that the pages can be counted.
        doc.documentLayout()->setPaintDevice(&writer);
        // The writer's width and height are those of the area inside the margins, in its own dots,
        // so page size and margins have to be set before they are read. As the document then has
        // pages of its own, `print()` keeps them and `pageCount()` gives the number printed.
        doc.setPageSize(QSizeF(writer.width(), writer.height()));
        doc.print(&writer);
        made = doc.pageCount();
    }
    state.counters["pages"] = made;
    state.counters["pages_per_second"]
        = benchmark::Counter(double(made), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QTextDocumentPrint)->Unit(benchmark::kMillisecond);

} // namespace
