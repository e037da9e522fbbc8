/*
 * Draws the sheets of a workbook on the pages of a report and saves them as a PDF. The column
 * edges and row heights of a sheet are first computed in millimetres, shrunk by one common factor
 * when the table is too wide. The rows are then drawn from top to bottom, and within a cell the
 * fill comes first, then the text, then the borders, so that later strokes stay visible. The
 * report carries the shared state: its current position says where a table starts and is left
 * below it at the end.
 */
#include "sheetpdf.h"

#include "platform/report/report.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace {

// Sizes come as pixels at 96 to the inch and points at 72 to the inch. The default column of 64
// pixels is about 16.9 mm wide, the default row of 15 points about 5.3 mm high.
constexpr double mmPerPixel = 25.4 / 96;
constexpr double mmPerPoint = 25.4 / 72;
constexpr double defaultColumnPixels = 64;
constexpr double defaultRowPoints = 15;

// Only the weight of a style is kept: dashed and dotted borders are drawn as solid lines of the
// matching thickness.
double lineWidth(BorderStyle style)
{
    switch (style) {
    case BorderStyle::None:
        return 0;
    case BorderStyle::Medium:
    case BorderStyle::MediumDashed:
    case BorderStyle::MediumDashDot:
    case BorderStyle::MediumDashDotDot:
    case BorderStyle::SlantDashDot:
        return 0.4;
    case BorderStyle::Thick:
        return 0.7;
    case BorderStyle::Hair:
        return 0.1;
    default:
        return 0.2;
    }
}

void drawBorder(Report &report, std::optional<BorderStyle> style, double x1, double y1, double x2, double y2)
{
    if (!style || *style == BorderStyle::None)
        return;
    report.drawLine(x1, y1, x2, y2, lineWidth(*style));
    if (*style == BorderStyle::Double) {
        // The second line inside the cell.
        const double d = 0.5;
        // Callers pass the very same edge value for both ends of a horizontal line, so the exact
        // comparison holds. The second line is shifted down for a horizontal border and to the
        // right for a vertical one.
        if (y1 == y2)
            report.drawLine(x1, y1 + d, x2, y2 + d, 0.2);
        else
            report.drawLine(x1 + d, y1, x2 + d, y2, 0.2);
    }
}

// The edges and heights are already multiplied by the scale; scale is kept for what is sized
// later, the fonts and the text margins. Column c spans x[c] to x[c + 1], so x has one entry more
// than there are columns.
struct Layout {
    std::vector<double> x; // left edge of each column, mm from the table's left, one past the last
    std::vector<double> heights; // mm per row
    double scale = 1;
};

Layout layoutOf(const Workbook &workbook, int sheet, double printWidth)
{
    Layout l;
    const int columns = workbook.columnCount(sheet);
    const int rows = workbook.rowCount(sheet);
    double x = 0;
    l.x.push_back(0);
    for (int c = 0; c < columns; ++c) {
        // A width of 0 means that none was set, and the default takes its place; row heights below
        // work the same way.
        const double pixels = workbook.columnWidth(sheet, c);
        x += (pixels > 0 ? pixels : defaultColumnPixels) * mmPerPixel;
        l.x.push_back(x);
    }
    // A table wider than the page is drawn smaller, as a spreadsheet fits a sheet to the page width.
    l.scale = x > printWidth ? printWidth / x : 1;
    // A table 240 mm wide on 180 mm of printable width gets a scale of 0.75. The factor is known
    // only after all the widths are summed, so the edges are corrected in a second pass.
    for (double &edge : l.x)
        edge *= l.scale;
    for (int r = 0; r < rows; ++r) {
        const double points = workbook.rowHeight(sheet, r);
        l.heights.push_back((points > 0 ? points : defaultRowPoints) * mmPerPoint * l.scale);
    }
    return l;
}

// The result points into the list passed in, which must outlive it. Null means that the cell is in
// no merge; if ranges overlap, the first in the list wins.
const CellRange *mergeAt(const QList<CellRange> &merges, int row, int column)
{
    for (const CellRange &m : merges) {
        if (row >= m.firstRow && row <= m.lastRow && column >= m.firstColumn && column <= m.lastColumn)
            return &m;
    }
    return nullptr;
}

ReportFont fontOf(const CellFormat &f, double scale)
{
    ReportFont font;
    if (!f.fontName.isEmpty())
        font.family = f.fontName;
    // A missing size counts as 11 points. The lower limit applies after scaling: 9 points at 0.3
    // would be 2.7 and become 4, so strongly reduced tables keep larger text than their cells
    // would ask for.
    font.size = std::max(4.0, (f.fontSize > 0 ? f.fontSize : 11) * scale);
    font.bold = f.bold;
    font.italic = f.italic;
    font.underline = f.underline;
    font.strikeOut = f.strikeOut;
    font.color = f.fontColour.isValid() ? f.fontColour : QColor(Qt::black);
    return font;
}

// Changes the font and the vertical position of the report and does not put them back; printSheet
// does so once after the last row.
void printCell(
    Report &report, const Workbook &workbook, int sheet, int row, int column, const QRectF &rect, const Layout &layout)
{
    const SpreadsheetCell *c = workbook.findCell(sheet, row, column);
    if (!c)
        return;
    const QString text = workbook.displayText(sheet, row, column);
    if (text.isEmpty())
        return;
    report.setFont(fontOf(c->format, layout.scale));
    const double margin = 0.6 * layout.scale;
    const bool number = workbook.value(sheet, row, column).kind == CellValue::Kind::Number;
    HorizontalAlignment align = c->format.horizontal;
    // Numbers go to the right; texts, booleans and errors to the left.
    if (align == HorizontalAlignment::General)
        align = number ? HorizontalAlignment::Right : HorizontalAlignment::Left;
    if (c->format.wrap) {
        const Qt::Alignment a = align == HorizontalAlignment::Center ? Qt::AlignHCenter
            : align == HorizontalAlignment::Right                    ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
        const std::vector<ReportTextLine> lines = report.wrapText(text, rect.left() + margin, rect.right() - margin, a);
        const double total = double(lines.size()) * report.lineHeight();
        // Text that is not centred sits at the bottom of the cell, but never starts above its top,
        // so a text too tall for the row loses its last lines.
        double y = c->format.verticalCenter ? rect.top() + std::max(0.0, (rect.height() - total) / 2)
                                            : std::max(rect.top(), rect.bottom() - total);
        for (const ReportTextLine &line : lines) {
            // Half a millimetre of overrun is accepted, so a last line that misses by rounding is
            // still printed.
            if (y + report.lineHeight() > rect.bottom() + 0.5)
                break;
            report.setYPos(y);
            report.printTextLine(line);
            y += report.lineHeight();
        }
        return;
    }
    const double y = c->format.verticalCenter ? rect.top() + (rect.height() - report.lineHeight()) / 2
                                              : rect.bottom() - report.lineHeight();
    // A line taller than its row may start above the cell, but by no more than half a line.
    report.setYPos(std::max(rect.top() - report.lineHeight() / 2, y));
    // A number that does not fit shows "###", as spreadsheets do.
    QString shown = text;
    // With 8.8 mm between the margins and a "#" 2 mm wide, four signs are shown. At least one is
    // printed however narrow the cell is, and the lower bound on the sign's width avoids a
    // division by zero. Texts are not cut this way.
    if (number && report.textWidth(shown) > rect.width() - 2 * margin)
        shown = QString(
            std::max(1, int((rect.width() - 2 * margin) / std::max(0.1, report.textWidth(QStringLiteral("#"))))), u'#');
    switch (align) {
    case HorizontalAlignment::Center:
        report.printCenter(shown, rect.center().x());
        break;
    case HorizontalAlignment::Right:
        report.printRight(shown, rect.right() - margin);
        break;
    default:
        report.printLeft(shown, rect.left() + margin);
        break;
    }
}

} // namespace

void printSheet(const Workbook &workbook, int sheet, Report &report)
{
    const Layout layout = layoutOf(workbook, sheet, report.printWidth());
    const int rows = workbook.rowCount(sheet);
    const int columns = workbook.columnCount(sheet);
    const QList<CellRange> merges = workbook.mergedRanges(sheet);
    // The last edge is the full table width. It exists even for a sheet without columns, because
    // the list of edges starts with 0.
    const double left = report.marginLeft() + (report.printWidth() - layout.x.back()) / 2;
    const double bottom = report.pageHeight() - report.marginBottom();
    const ReportFont saved = report.font();
    double y = report.yPos();
    for (int r = 0; r < rows; ++r) {
        const double h = layout.heights[size_t(r)];
        // A row that does not fit moves to a new page unless it is already at the top of one; a
        // row taller than the page would otherwise leave an empty page before it.
        if (y + h > bottom && y > report.marginTop() + 0.01) {
            report.newPage();
            y = report.yPos();
        }
        for (int c = 0; c < columns; ++c) {
            const SpreadsheetCell *cell = workbook.findCell(sheet, r, c);
            QRectF rect(left + layout.x[size_t(c)], y, layout.x[size_t(c) + 1] - layout.x[size_t(c)], h);
            const CellRange *merge = mergeAt(merges, r, c);
            // The text and fill of a merge belong to its top left cell, which draws them over the
            // whole range.
            if (merge && (merge->firstRow != r || merge->firstColumn != c)) {
                // Covered by a merge: only its own borders.
            } else if (merge) {
                double height = 0;
                // A merge may reach past the last used row or column, for which the layout has no
                // entries, so both ends are limited to the used area.
                for (int k = merge->firstRow; k <= std::min(merge->lastRow, rows - 1); ++k)
                    height += layout.heights[size_t(k)];
                const int last = std::min(merge->lastColumn, columns - 1);
                const QRectF whole(rect.left(), y, left + layout.x[size_t(last) + 1] - rect.left(), height);
                if (cell && cell->format.background.isValid()) {
                    // The background is a picture of one pixel stretched over the rectangle.
                    QImage fill(1, 1, QImage::Format_RGB32);
                    fill.fill(cell->format.background);
                    report.drawPicture(fill, whole);
                }
                printCell(report, workbook, sheet, r, c, whole, layout);
            } else {
                if (cell && cell->format.background.isValid()) {
                    QImage fill(1, 1, QImage::Format_RGB32);
                    fill.fill(cell->format.background);
                    report.drawPicture(fill, rect);
                }
                printCell(report, workbook, sheet, r, c, rect, layout);
            }
            // Each cell draws its sides on its own rectangle even inside a merge, so the outline
            // of a merged area is made up by the cells along its edge.
            if (cell) {
                drawBorder(report, cell->format.top, rect.left(), rect.top(), rect.right(), rect.top());
                drawBorder(report, cell->format.bottom, rect.left(), rect.bottom(), rect.right(), rect.bottom());
                drawBorder(report, cell->format.left, rect.left(), rect.top(), rect.left(), rect.bottom());
                drawBorder(report, cell->format.right, rect.right(), rect.top(), rect.right(), rect.bottom());
            }
        }
        y += h;
    }
    // The caller gets its font back and can go on writing right below the table.
    report.setFont(saved);
    report.setYPos(y);
}

int saveWorkbookPdf(const Workbook &workbook, const QString &pdfPath)
{
    Report report;
    report.setMargins(15, 15, 15, 15);
    report.begin();
    bool first = true;
    for (int sheet = 0; sheet < workbook.sheetCount(); ++sheet) {
        // A sheet without cells takes no page, and the flag for the first one stays set until a
        // sheet is really drawn.
        if (workbook.rowCount(sheet) == 0)
            continue;
        if (!first)
            report.newPage();
        first = false;
        printSheet(workbook, sheet, report);
    }
    report.end();
    QString error;
    if (!report.writePdf(pdfPath, &error))
        throw SpreadsheetError(QStringLiteral("Impossibile scrivere il file PDF \"%1\" del foglio di calcolo: %2")
                                   .arg(QDir::toNativeSeparators(pdfPath), error));
    return report.pageCount();
}
