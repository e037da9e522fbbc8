/*
 * Lays out reports and checks them in two ways: against the display list that Report keeps, and
 * against the PDF it writes, read back with poppler. The normal order is to set the event
 * handlers, call begin(), print, call end() and then inspect items or call writePdf(); the last
 * test shows that a report without end() is refused. Positions in the display list are millimetres
 * and pages count from 1, while poppler works in points and counts pages from 0.
 */
#include "platform/report/report.h"
#include "testsupport.h"

#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-qt6.h>

namespace {

// Collects pointers into the report's own item list, in list order, so callers use them once the
// report has ended and no more items are added.
std::vector<const ReportItem *> textsOn(const Report &report, int page)
{
    std::vector<const ReportItem *> out;
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Text && i.page == page)
            out.push_back(&i);
    }
    return out;
}

// Compares the whole text and returns the first match on any page, or null; a word is found only
// if it was printed as an item of its own.
const ReportItem *findText(const Report &report, const QString &text)
{
    for (const ReportItem &i : report.items()) {
        if (i.kind == ReportItem::Text && i.text == text)
            return &i;
    }
    return nullptr;
}

// The standard footer: page number and count, right-aligned, on every page.
void addFooter(Report &report)
{
    report.pageEnding = [](Report &r) {
        r.setYPos(r.pageHeight() - r.marginBottom() + 2);
        // Tabs left by the page's content would otherwise come first and take the footer's text.
        r.clearTabs();
        r.addTab({r.marginLeft(), r.printWidth(), TabJustify::Right, 0, BorderTop, 0});
        // The count isn't known while pages are being printed, so a placeholder goes in; the tests
        // find the final number in its place in the display list.
        r.printTab(QStringLiteral("Pagina %1 di %2").arg(r.currentPage()).arg(Report::totalPagesMacro()));
    };
}

TEST(Report, LinesLeftCountWholeLinesDownToTheBottomMargin)
{
    Report report;
    report.begin();
    // 10 points: lines of 12 points (4.233 mm); 267 mm of page below the top margin.
    EXPECT_NEAR(report.lineHeight(), 4.2333, 1e-3);
    // 267 / 4.2333 = 63.07, rounded down.
    EXPECT_EQ(report.linesLeft(), 63);
    // Exactly one line above the margin still counts as 1; rounding in the calculation must not
    // make it 0.
    report.setYPos(report.pageHeight() - report.marginBottom() - report.lineHeight());
    EXPECT_EQ(report.linesLeft(), 1);
    report.setYPos(report.yPos() + 0.1);
    EXPECT_EQ(report.linesLeft(), 0);
    report.setLinesPerInch(6);
    EXPECT_NEAR(report.lineHeight(), 25.4 / 6, 1e-9);
    report.end();
}

TEST(Report, TabsFillTheLineCellByCellWithBordersAndShade)
{
    Report report;
    report.begin();
    // The cells cover 20 to 70, 70 to 110 and 110 to 170 mm; next starts a cell where the previous
    // one ends.
    report.addTab({20, 50, TabJustify::Left, 1, BorderBox, 20});
    report.addTab({ReportTab::next, 40, TabJustify::Right, 2, BorderBottom, 0});
    report.addTab({ReportTab::next, 60, TabJustify::Center, 0, NoBorder, 0});
    report.saveTabs(3);
    report.printTab(QStringLiteral("Sinistra"));
    report.printTab(QStringLiteral("Destra"));
    report.printTab(QString()); // an empty cell prints no text
    report.newLine();
    report.clearTabs();
    report.restoreTabs(3);
    // Empty cells still draw their borders and shade, which the counts below rely on.
    report.printTab(QString());
    report.printTab(QString());
    report.printTab(QStringLiteral("Centro €"));
    report.end();

    const ReportItem *left = findText(report, QStringLiteral("Sinistra"));
    const ReportItem *right = findText(report, QStringLiteral("Destra"));
    const ReportItem *centre = findText(report, QStringLiteral("Centro €"));
    ASSERT_TRUE(left && right && centre);
    // Left cell: edge 20 plus margin 1. Right cell: edge 110 less margin 2. Centred cell: the
    // middle of 110 to 170, which is 140.
    EXPECT_NEAR(left->rect.x(), 21, 1e-6);
    EXPECT_NEAR(right->rect.x() + right->rect.width(), 20 + 50 + 40 - 2, 1e-6);
    EXPECT_NEAR(centre->rect.x() + centre->rect.width() / 2, 110 + 30, 1e-6);
    EXPECT_GT(centre->rect.y(), left->rect.y());
    int boxes = 0, lines = 0;
    for (const ReportItem &i : report.items()) {
        boxes += i.kind == ReportItem::Box;
        lines += i.kind == ReportItem::Line;
    }
    EXPECT_EQ(boxes, 2); // the shaded first cell on both lines
    // Per line, four sides for BorderBox and one for BorderBottom; the third cell adds none, so 10
    // in all.
    EXPECT_EQ(lines, 2 * (4 + 1));
}

TEST(Report, PageEventsAndThePageCountReachEveryPage)
{
    Report report;
    int started = 0;
    // Set before begin(), which already starts page 1; the two newPage() calls bring the count to
    // 3.
    report.pageStarted = [&](Report &) { ++started; };
    addFooter(report);
    report.begin();
    report.printLeft(QStringLiteral("uno"), 15);
    report.newPage();
    report.setOrientation(Report::Orientation::Landscape);
    report.newPage();
    report.end();
    EXPECT_EQ(started, 3);
    EXPECT_EQ(report.pageCount(), 3);
    for (int p = 1; p <= 3; ++p) {
        // No newPage() follows page 3, so its footer comes from end().
        const ReportItem *footer = findText(report, QStringLiteral("Pagina %1 di 3").arg(p));
        ASSERT_TRUE(footer) << p;
        EXPECT_EQ(footer->page, p);
    }
    // The landscape page's footer sits on its own width.
    const ReportItem *last = findText(report, QStringLiteral("Pagina 3 di 3"));
    // 297 mm of landscape width less the 15 mm margin; on a portrait page the edge would be at
    // 195.
    EXPECT_NEAR(last->rect.right(), 297 - 15, 0.5);
}

TEST(Report, WrappedTextKeepsItsWidthAndJustifiesAllButTheLastLine)
{
    Report report;
    report.begin();
    const QString text = QStringLiteral("La perizia descrive l'unità immobiliare, la sua consistenza e lo stato di "
                                        "conservazione, con le superfici e i valori di mercato della zona. ")
                             .repeated(3);
    // 20 and 100 are the left and right edges in mm, not a start and a width.
    const auto lines = report.wrapText(text, 20, 100, Qt::AlignJustify);
    ASSERT_GE(lines.size(), 4u);
    // Stops before the last line, which isn't stretched. In the others the first run starts at the
    // left edge and the last one ends at the right edge.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const auto &runs = lines[i].runs;
        ASSERT_GT(runs.size(), 2u);
        EXPECT_NEAR(runs.front().x, 20, 0.01) << i;
        const auto &lastRun = runs.back();
        EXPECT_NEAR(lastRun.x + report.textWidth(lastRun.text), 100, 0.3) << i;
    }
    const auto centred = report.wrapText(QStringLiteral("Titolo"), 20, 100, Qt::AlignHCenter);
    ASSERT_EQ(centred.size(), 1u);
    EXPECT_NEAR(centred[0].runs[0].x + report.textWidth(QStringLiteral("Titolo")) / 2, 60, 0.05);
    report.end();
}

TEST(Report, RichTextKeepsItsFormats)
{
    Report report;
    report.begin();
    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p>Testo <b>grassetto</b> e <i>corsivo</i> in <span style=\"font-size:14pt\">"
                               "grande</span>.</p><p>Secondo paragrafo.</p>"));
    const auto lines = report.layoutRichText(doc, 20, 190);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto &line : lines)
        report.printTextLine(line), report.newLine();
    report.end();
    // A change of format starts a new item, so the formatted words can be found on their own.
    const ReportItem *bold = findText(report, QStringLiteral("grassetto"));
    const ReportItem *italic = findText(report, QStringLiteral("corsivo"));
    const ReportItem *big = findText(report, QStringLiteral("grande"));
    ASSERT_TRUE(bold && italic && big);
    EXPECT_TRUE(bold->font.bold);
    EXPECT_FALSE(bold->font.italic);
    EXPECT_TRUE(italic->font.italic);
    EXPECT_DOUBLE_EQ(big->font.size, 14);
    EXPECT_GT(italic->rect.x(), bold->rect.x());
    // The largest text decides the height: 14 points are 4.94 mm, more than the 4.23 mm of a
    // 10-point line.
    EXPECT_GT(lines[0].height, pointsToMm(14));
}

// Three pages written as PDF and read back by poppler: the texts where the display list has them, the page
// count in every footer, the fonts embedded.
TEST(Report, PdfReadBackMatchesTheDisplayList)
{
    TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("prova.pdf"));
    Report report;
    report.setTitle(QStringLiteral("Prova"));
    report.setCreator(QStringLiteral("Valtor"));
    addFooter(report);
    report.begin();
    // Accented letters and a euro sign check that text outside ASCII can be read back from the
    // PDF.
    const QStringList words
        = {QStringLiteral("Perizia"), QStringLiteral("Città"), QStringLiteral("€1.250,00"), QStringLiteral("Forlì")};
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            report.newPage();
        report.setFontSize(12);
        report.setBold(p == 1);
        double x = 20;
        for (const QString &w : words) {
            report.printLeft(w, x);
            x += 40;
        }
        report.newLine();
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        report.drawPicture(picture, QRectF(20, 60, 40, 20));
    }
    report.end();
    QString error;
    ASSERT_TRUE(report.writePdf(file, &error)) << error.toStdString();

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 3);
    for (int p = 0; p < 3; ++p) {
        std::unique_ptr<Poppler::Page> page = pdf->page(p);
        const QString pageText = page->text(QRectF());
        EXPECT_TRUE(pageText.contains(QStringLiteral("Pagina %1 di 3").arg(p + 1))) << pageText.toStdString();
        for (const ReportItem *item : textsOn(report, p + 1)) {
            bool found = false;
            for (const auto &box : page->textList()) {
                // Poppler splits text at spaces, so "Pagina 1 di 3" comes as four boxes; only the
                // box that begins the item, at the item's left edge, can match.
                if (!item->text.startsWith(box->text()))
                    continue;
                // 72 points to the inch: 56.69 points are 20 mm.
                const double xMm = box->boundingBox().x() * 25.4 / 72;
                if (std::abs(xMm - item->rect.x()) < 0.5) {
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << item->text.toStdString() << " at " << item->rect.x() << " mm, page " << p + 1;
        }
    }
    const auto fonts = pdf->fonts();
    ASSERT_FALSE(fonts.isEmpty());
    for (const Poppler::FontInfo &f : fonts)
        EXPECT_TRUE(f.isEmbedded()) << f.name().toStdString();
    EXPECT_EQ(pdf->info(QStringLiteral("Title")), QStringLiteral("Prova"));
}

// Justified lines of plain, bold and underlined words, read back by poppler: every word starts and ends where
// the display list has it, and each line reads as its words with single spaces.
TEST(Report, JustifiedLinesReadBackWordByWord)
{
    TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("giustificato.pdf"));
    Report report;
    report.begin();
    QTextDocument doc;
    // HTML folds the double spaces in this text into single ones, so they must not show up as gaps
    // or empty words.
    doc.setHtml(QStringLiteral("<p align=\"justify\">La perizia descrive l'unità immobiliare, la sua <b>consistenza"
                               "</b> e lo stato di conservazione, con le superfici e i valori di mercato della "
                               "zona; il <u>valore</u> è stimato per confronto diretto con beni simili, tenuto conto "
                               "dello  stato  di  manutenzione, dell'esposizione e dei servizi della zona.</p>"));
    std::vector<ReportTextLine> lines = report.layoutRichText(doc, 20, 120);
    for (const ReportTextLine &line : report.wrapText(
             QStringLiteral("Il fabbricato si sviluppa su tre piani fuori terra, con copertura a falde e facciate "
                            "intonacate; gli spazi comuni sono in buone condizioni."),
             20, 120, Qt::AlignJustify))
        lines.push_back(line);
    ASSERT_GE(lines.size(), 5u);
    for (const ReportTextLine &line : lines)
        report.printTextLine(line), report.newLine();
    report.end();
    QString error;
    ASSERT_TRUE(report.writePdf(file, &error)) << error.toStdString();

    std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    ASSERT_TRUE(pdf);
    std::unique_ptr<Poppler::Page> page = pdf->page(0);
    const auto boxes = page->textList();
    // The words poppler reads, against the display list's pieces: a word's own piece gives both its ends,
    // the first word of a last line (one piece) its start.
    struct Expected {
        QString word;
        double left;
        double right; // below 0: not known
    };
    std::vector<Expected> expected;
    for (const ReportItem *item : textsOn(report, 1)) {
        const QStringList words = item->text.split(u' ', Qt::SkipEmptyParts);
        // A piece that is one word gives both ends. With several words, as in a last line, the
        // first gets the left edge and the rest get -1 for both, since the item says nothing about
        // where they lie.
        for (qsizetype w = 0; w < words.size(); ++w)
            expected.push_back(
                {words[w], w == 0 ? item->rect.left() : -1.0, words.size() == 1 ? item->rect.right() : -1.0});
    }
    // Boxes and words are paired by index from here on, so their numbers must agree first.
    ASSERT_EQ(boxes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const QRectF box = boxes[i]->boundingBox();
        const std::string word = expected[i].word.toStdString();
        EXPECT_EQ(boxes[i]->text(), expected[i].word);
        if (expected[i].left >= 0) {
            EXPECT_NEAR(box.left() * 25.4 / 72, expected[i].left, 0.05) << word;
        }
        if (expected[i].right >= 0) {
            EXPECT_NEAR(box.right() * 25.4 / 72, expected[i].right, 0.05) << word;
        }
    }
    // Line breaks become single spaces, so a phrase may run over two lines; the first two phrases
    // also cross a change to bold and to underline.
    const QString text = page->text(QRectF()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("la sua consistenza e lo stato"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("il valore è stimato"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("tre piani fuori terra"))) << text.toStdString();
}

TEST(Report, AnUnfinishedReportWritesNothing)
{
    TempFolder folder;
    const QString file = folder.filePath(QStringLiteral("non.pdf"));
    Report report;
    report.begin();
    QString error;
    // end() was never called, so the call fails with a message and leaves no file behind.
    EXPECT_FALSE(report.writePdf(file, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
