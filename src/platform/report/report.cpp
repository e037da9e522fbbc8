/*
 * Builds a report as a flat list of texts, lines, boxes and pictures placed in millimetres on A4
 * pages, then writes it as a PDF. begin() starts the first page, the printing calls add items to
 * the current page, and end() runs the last footer and fills in the page total; writePdf refuses
 * to work before that. Items are added in page order, which lets writePdf pass through them once.
 * Layout and drawing share one resolution and the same fonts without hinting, so widths measured
 * while printing hold in the file.
 */
#include "report.h"

#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Texts are measured and drawn at this resolution, without hinting, so that widths scale with the size.
constexpr int dpi = 1200;
constexpr double pxPerMm = dpi / 25.4;

// A one-pixel image that serves for its resolution alone: 1200 dpi is 47244 dots per metre. Fonts
// measured against it give widths in the same pixels the PDF is drawn in.
const QPaintDevice &metricDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        return image;
    }();
    return device;
}

double toPx(double mm)
{
    return mm * pxPerMm;
}

double toMm(double px)
{
    return px / pxPerMm;
}

// Stands for the page total until end() replaces it. The control characters at both ends keep
// ordinary text from matching it by accident.
const QString pagesMacro = QStringLiteral("\u0001NPAGINE\u0001");

// Metrics of the fonts in use, made once each: a report uses a handful.
const QFontMetricsF &metricsOf(const ReportFont &font)
{
    struct Entry {
        ReportFont font;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    static std::vector<Entry> cache;
    for (const Entry &e : cache) {
        // Underline, strike-out and colour are not compared, as they do not change the widths.
        if (e.font.family == font.family && e.font.size == font.size && e.font.bold == font.bold
            && e.font.italic == font.italic)
            return *e.metrics;
    }
    // With 65 fonts held the oldest goes before a new one is added, so a reference returned
    // earlier may end here; use it at once and do not keep it.
    if (cache.size() > 64)
        cache.erase(cache.begin());
    cache.push_back({font, std::make_unique<QFontMetricsF>(font.toFont(), &metricDevice())});
    return *cache.back().metrics;
}

// Family, size and colour fall back to base where the format leaves them unset. Weight, italic,
// underline and strike-out are taken from the format in any case, so those of base do not carry
// over.
ReportFont fontOf(const QTextCharFormat &format, const ReportFont &base)
{
    ReportFont f = base;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        f.family = families.first();
    if (format.fontPointSize() > 0)
        f.size = format.fontPointSize();
    f.bold = format.fontWeight() >= QFont::DemiBold;
    f.italic = format.fontItalic();
    f.underline = format.fontUnderline();
    f.strikeOut = format.fontStrikeOut();
    if (format.foreground().style() != Qt::NoBrush)
        f.color = format.foreground().color();
    return f;
}

// Runs of the part [from, to) of a laid-out line: one per word on a justified line, else one per format.
void addRuns(ReportTextLine &out, const QTextLine &line, const QString &text, int from, int to, double x0,
    const ReportFont &font, bool byWord)
{
    int start = from;
    while (start < to) {
        // Spaces between words make no run of their own; the gap shows in the x of the next word.
        while (start < to && byWord && text.at(start).isSpace())
            ++start;
        int end = start;
        if (byWord) {
            while (end < to && !text.at(end).isSpace())
                ++end;
        } else {
            end = to;
        }
        QString piece = text.mid(start, end - start);
        if (!byWord) {
            while (!piece.isEmpty()
                && (piece.back() == u'\n' || piece.back() == QChar::LineSeparator
                    || piece.back() == QChar::ParagraphSeparator))
                piece.chop(1);
        }
        if (!piece.trimmed().isEmpty()) {
            // cursorToX includes the alignment and the stretching of a justified line, so each run
            // keeps the place the layout gave it.
            const double left = line.cursorToX(start);
            const double right = line.cursorToX(start + int(piece.size()));
            out.runs.push_back({piece, x0 + toMm(left), font, toMm(right - left)});
        }
        start = end;
    }
}

bool hasSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

// The words of one justified line that follow items[first]: on its page and baseline, in its font, with no
// space within them, each after the one before by a space and one same extra width. They are drawn as one text
// whose spaces are widened by that extra (mm); returns the end of the run of words (first + 1: none).
size_t wordsOfLine(const std::vector<ReportItem> &items, size_t first, double &extra)
{
    const ReportItem &a = items[first];
    // An underlined or struck text stays alone: joined, its line would also run through the gaps.
    if (a.font.underline || a.font.strikeOut || hasSpace(a.text))
        return first + 1;
    double space = 0;
    size_t end = first + 1;
    for (; end < items.size(); ++end) {
        const ReportItem &prev = items[end - 1];
        const ReportItem &b = items[end];
        // The heights can be compared exactly, because the words of one printed line get them from
        // the same baseline() calculation.
        if (b.kind != ReportItem::Text || b.page != a.page || b.rect.y() != a.rect.y() || !(b.font == a.font)
            || hasSpace(b.text))
            break;
        const double gap = b.rect.x() - prev.rect.right();
        if (gap <= 0)
            break;
        // The first gap fixes the extra width and the later ones must repeat it. With a space of 1
        // mm and a first gap of 1.4 mm extra is 0.4, and a following gap of 1.5 mm ends the run.
        if (end == first + 1) {
            space = toMm(metricsOf(a.font).horizontalAdvance(QLatin1Char(' ')));
            extra = gap - space;
        } else if (std::abs(gap - space - extra) > 0.001)
            break;
    }
    return end;
}

} // namespace

QFont ReportFont::toFont() const
{
    QFont f(family);
    f.setPointSizeF(size);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Without kerning the advance of a letter does not depend on its neighbour, so words joined by
    // wordsOfLine keep the widths measured one by one.
    f.setKerning(false);
    return f;
}

// A line without runs is blank too, such as the one wrapText returns for an empty paragraph.
bool ReportTextLine::isBlank() const
{
    for (const Run &r : runs) {
        if (!r.text.trimmed().isEmpty())
            return false;
    }
    return true;
}

Report::Report() = default;
Report::~Report() = default;

// While the report runs, the orientation stored with the current page counts; a change of
// m_orientation shows from the next page on.
double Report::pageWidth() const
{
    const Orientation o = m_running && !m_pages.empty() ? m_pages.back().orientation : m_orientation;
    return o == Orientation::Portrait ? 210.0 : 297.0;
}

double Report::pageHeight() const
{
    const Orientation o = m_running && !m_pages.empty() ? m_pages.back().orientation : m_orientation;
    return o == Orientation::Portrait ? 297.0 : 210.0;
}

void Report::setMargins(double left, double top, double right, double bottom)
{
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
}

QString Report::totalPagesMacro()
{
    return pagesMacro;
}

// ---------------------------------------------------------------- pages

void Report::checkRunning() const
{
    // Printing outside begin() and end() is a mistake of the calling code, hence a logic_error and
    // not a ValtorError.
    if (!m_running)
        throw std::logic_error("report not running");
}

void Report::begin()
{
    m_items.clear();
    m_pages.clear();
    m_page = 0;
    // Set before startPage(), whose handler may print and would otherwise fail in checkRunning().
    m_running = true;
    startPage();
}

void Report::startPage()
{
    ++m_page;
    m_pages.push_back({m_orientation});
    m_y = m_marginTop;
    m_nextTab = 0;
    m_lineHeightOverride = 0;
    // Called last, with the page stored and m_y at the top margin: a header can print and leave
    // m_y below itself, where the body goes on.
    if (pageStarted)
        pageStarted(*this);
}

void Report::finishPage()
{
    if (pageEnding && !m_inFooter) {
        m_inFooter = true;
        // m_page still names the page being closed, so the footer lands on it. The flag is cleared
        // on an exception as well; left set, it would make later newPage() calls do nothing.
        try {
            pageEnding(*this);
        } catch (...) {
            m_inFooter = false;
            throw;
        }
        m_inFooter = false;
    }
}

void Report::newPage()
{
    checkRunning();
    if (m_inFooter)
        return; // a footer does not break its page
    finishPage();
    startPage();
}

void Report::end()
{
    checkRunning();
    // The footer runs while m_running is still true, since its printing calls check that, and
    // before the replacement below, so that a page total in the last footer is filled in too.
    finishPage();
    m_running = false;
    const QString total = QString::number(pageCount());
    // Only the text changes; its x was fixed when it was printed, using the width textWidth()
    // assumed.
    for (ReportItem &item : m_items) {
        if (item.kind == ReportItem::Text)
            item.text.replace(pagesMacro, total);
    }
}

// ---------------------------------------------------------------- fonts and lines

double Report::textWidth(const QString &text) const
{
    return textWidth(text, m_font);
}

double Report::textWidth(const QString &text, const ReportFont &font) const
{
    if (!text.contains(pagesMacro))
        return toMm(metricsOf(font).horizontalAdvance(text));
    QString shown = text;
    // The total is not known yet, so two digits stand in for it. A right-aligned text with the
    // macro therefore fits best with 10 to 99 pages; a total of 100 reaches one digit past its
    // edge.
    shown.replace(pagesMacro, QStringLiteral("99"));
    return toMm(metricsOf(font).horizontalAdvance(shown));
}

// A height set for the current line comes first, then the lines per inch, then 1.2 times the font
// size. Six lines per inch give 4.23 mm, the same as a 10 point font with its 12 points.
double Report::lineHeight() const
{
    if (m_lineHeightOverride > 0)
        return m_lineHeightOverride;
    if (m_linesPerInch > 0)
        return 25.4 / m_linesPerInch;
    return pointsToMm(m_font.size * 1.2);
}

double Report::baseline() const
{
    if (m_lineHeightOverride > 0 && m_ascentOverride > 0)
        return m_y + m_ascentOverride;
    const QFontMetricsF &metrics = metricsOf(m_font);
    const double ascent = toMm(metrics.ascent());
    const double descent = toMm(metrics.descent());
    // The room left over by the font is split evenly above and below. At m_y 50 with height 6,
    // ascent 3 and descent 1 the baseline is 50 + 1 + 3 = 54.
    return m_y + (lineHeight() - ascent - descent) / 2 + ascent;
}

int Report::linesLeft() const
{
    const double height = lineHeight();
    const double limit = pageHeight() - m_marginBottom;
    const double bottom = m_y + height;
    if (bottom > limit + 1e-6)
        return 0;
    // Counts the line at m_y as well. With the limit at 277, m_y at 262 and lines of 5 mm, the
    // first ends at 267 and (277 - 267) / 5 = 2 more fit, so the result is 3. The small tolerance
    // lets a line ending exactly at the limit count in spite of rounding.
    return int(std::floor((limit - bottom) / height + 1e-6)) + 1;
}

void Report::newLine()
{
    // Moves down before the overrides are cleared, or a line with its own height would advance by
    // the normal one.
    m_y += lineHeight();
    m_lineHeightOverride = 0;
    m_ascentOverride = 0;
    m_nextTab = 0;
}

void Report::setCurrentLineHeight(double mm, double ascent)
{
    m_lineHeightOverride = mm;
    m_ascentOverride = ascent;
}

// ---------------------------------------------------------------- tabs

void Report::clearTabs()
{
    m_tabs.clear();
    m_nextTab = 0;
}

void Report::addTab(const ReportTab &tab)
{
    m_tabs.push_back(tab);
}

void Report::saveTabs(int number)
{
    m_savedTabs[number] = m_tabs;
}

void Report::restoreTabs(int number)
{
    const auto it = m_savedTabs.find(number);
    // A number that was not saved leaves no tabs at all, not the current ones.
    m_tabs = it == m_savedTabs.end() ? std::vector<ReportTab>() : it->second;
    m_nextTab = 0;
}

double Report::cellX(size_t index) const
{
    if (index >= m_tabs.size())
        return m_marginLeft;
    // A negative position means that the cell starts where the previous one ends: after a cell at
    // 20 with width 30 it starts at 50. A first cell without a position starts at the left margin.
    if (m_tabs[index].position >= 0)
        return m_tabs[index].position;
    return index == 0 ? m_marginLeft : cellX(index - 1) + m_tabs[index - 1].width;
}

double Report::nextTabX() const
{
    return cellX(m_nextTab);
}

void Report::printTab(const QString &text)
{
    checkRunning();
    if (m_nextTab >= m_tabs.size()) {
        // Past the last tab: the text goes after it, as a left-justified piece.
        const double x = m_tabs.empty() ? m_marginLeft : cellX(m_tabs.size() - 1) + m_tabs.back().width;
        addText(text, x, m_font);
        return;
    }
    const ReportTab &tab = m_tabs[m_nextTab];
    const double x = cellX(m_nextTab);
    // Advanced before the text is looked at, so an empty text still uses up its cell and draws its
    // shade and borders.
    ++m_nextTab;
    const double height = lineHeight();
    // Items are painted in the order they are added, so the shade must come before the borders and
    // the text.
    if (tab.shade > 0)
        drawBox(QRectF(x, m_y, tab.width, height), tab.shade, NoBorder);
    if (tab.borders & BorderLeft)
        drawLine(x, m_y, x, m_y + height);
    if (tab.borders & BorderRight)
        drawLine(x + tab.width, m_y, x + tab.width, m_y + height);
    if (tab.borders & BorderTop)
        drawLine(x, m_y, x + tab.width, m_y);
    if (tab.borders & BorderBottom)
        drawLine(x, m_y + height, x + tab.width, m_y + height);
    if (text.isEmpty())
        return;
    const double width = textWidth(text);
    switch (tab.justify) {
    case TabJustify::Left:
        addText(text, x + tab.margin, m_font);
        break;
    case TabJustify::Center:
        addText(text, x + (tab.width - width) / 2, m_font);
        break;
    case TabJustify::Right:
        // In a cell at 20 with width 30 and margin 1, a text 12 mm wide starts at 20 + 30 - 1 - 12
        // = 37. A centred text ignores the margin.
        addText(text, x + tab.width - tab.margin - width, m_font);
        break;
    }
}

// ---------------------------------------------------------------- texts

void Report::addText(const QString &text, double x, const ReportFont &font, double width)
{
    if (text.isEmpty())
        return;
    ReportItem item;
    item.kind = ReportItem::Text;
    item.page = m_page;
    // The y of a text item is its baseline, not its top, and its height is 0. A negative width
    // asks for measuring; runs from a layout bring their own.
    item.rect = QRectF(x, baseline(), width >= 0 ? width : textWidth(text, font), 0);
    item.text = text;
    item.font = font;
    m_items.push_back(std::move(item));
}

void Report::printLeft(const QString &text, double x)
{
    checkRunning();
    addText(text, x, m_font);
}

void Report::printCenter(const QString &text, double x)
{
    checkRunning();
    addText(text, x - textWidth(text) / 2, m_font);
}

void Report::printRight(const QString &text, double x)
{
    checkRunning();
    addText(text, x - textWidth(text), m_font);
}

std::vector<ReportTextLine> Report::wrapText(const QString &text, double x1, double x2, Qt::Alignment alignment) const
{
    std::vector<ReportTextLine> lines;
    QString normalised = text;
    // Windows line ends go first: with the single replacement first, each would turn into two
    // breaks and add an empty paragraph.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalised.replace(u'\r', u'\n');
    const QFont font = m_font.toFont();
    // At least 1 mm, so that equal or reversed bounds still give a usable width.
    const double width = toPx(std::max(1.0, x2 - x1));
    const bool justify = alignment & Qt::AlignJustify;
    for (const QString &paragraph : normalised.split(u'\n')) {
        QTextLayout layout(paragraph, font, const_cast<QPaintDevice *>(&metricDevice()));
        QTextOption option(justify ? Qt::AlignJustify : (alignment & Qt::AlignHorizontal_Mask));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QTextLine> made;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the next line is created, because it decides where that
            // line's text begins.
            line.setLineWidth(width);
            made.push_back(line);
        }
        layout.endLayout();
        if (made.empty()) {
            lines.emplace_back();
            continue;
        }
        for (size_t i = 0; i < made.size(); ++i) {
            const QTextLine &line = made[i];
            ReportTextLine out;
            // The last line of a justified paragraph is not stretched, so it can stay one run.
            const bool byWord = justify && i + 1 < made.size();
            addRuns(out, line, paragraph, line.textStart(), line.textStart() + line.textLength(), x1, m_font, byWord);
            lines.push_back(std::move(out));
        }
    }
    return lines;
}

std::vector<ReportTextLine> Report::layoutRichText(const QTextDocument &document, double x1, double x2) const
{
    // Works on a copy, since the device, font, margin and width set below would change the
    // caller's document.
    std::unique_ptr<QTextDocument> doc(document.clone());
    doc->documentLayout()->setPaintDevice(const_cast<QPaintDevice *>(&metricDevice()));
    doc->setDefaultFont(m_font.toFont());
    doc->setDocumentMargin(0);
    doc->setTextWidth(toPx(std::max(1.0, x2 - x1)));
    // The size itself is not needed; asking for it makes Qt finish the layout, whose lines are
    // read below.
    doc->documentLayout()->documentSize();

    struct Placed {
        ReportTextLine line;
        double top; // mm from the document's top
    };
    std::vector<Placed> placed;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout)
            continue;
        const QPointF origin = layout->position();
        const bool justify = block.blockFormat().alignment() & Qt::AlignJustify;
        const QString text = block.text();
        for (int n = 0; n < layout->lineCount(); ++n) {
            const QTextLine line = layout->lineAt(n);
            ReportTextLine out;
            out.height = toMm(line.height());
            out.ascent = toMm(line.ascent());
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const bool byWord = justify && n + 1 < layout->lineCount();
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Fragment positions count from the start of the document and line positions from
                // the start of the block, so the block's position is taken off. The overlap of
                // both becomes a run: a line from 10 to 20 and a fragment from 15 to 30 give 15 to
                // 20.
                const int start = std::max(lineStart, fragment.position() - block.position());
                const int end = std::min(lineEnd, fragment.position() - block.position() + fragment.length());
                if (start >= end)
                    continue;
                addRuns(
                    out, line, text, start, end, x1 + toMm(origin.x()), fontOf(fragment.charFormat(), m_font), byWord);
            }
            placed.push_back({std::move(out), toMm(origin.y() + line.y())});
        }
    }
    // Each line takes the room down to the next one, so paragraph spacing is kept.
    std::vector<ReportTextLine> lines;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (i + 1 < placed.size() && placed[i + 1].top > placed[i].top)
            placed[i].line.height = placed[i + 1].top - placed[i].top;
        lines.push_back(std::move(placed[i].line));
    }
    return lines;
}

// Prints the runs at m_y without moving down; the caller does that with newLine(), which uses the
// height set here and then clears it.
void Report::printTextLine(const ReportTextLine &line)
{
    checkRunning();
    // Set before the runs are added: baseline() then uses the ascent of the line, so runs of
    // different sizes stand on one baseline.
    if (line.height > 0)
        setCurrentLineHeight(line.height, line.ascent);
    for (const ReportTextLine::Run &run : line.runs)
        addText(run.text, run.x, run.font, run.width);
}

// ---------------------------------------------------------------- pictures, lines, boxes

void Report::drawPicture(const QImage &picture, const QRectF &rect)
{
    checkRunning();
    if (picture.isNull() || rect.width() <= 0 || rect.height() <= 0)
        return;
    ReportItem item;
    item.kind = ReportItem::Picture;
    item.page = m_page;
    item.rect = rect;
    item.picture = picture;
    m_items.push_back(std::move(item));
}

// Keeps the path alone, and writePdf reads the picture. The file must therefore stay in place
// until the PDF is written; one that cannot be read then leaves its box empty without an error.
void Report::drawPictureFile(const QString &file, const QRectF &rect)
{
    checkRunning();
    if (file.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return;
    ReportItem item;
    item.kind = ReportItem::Picture;
    item.page = m_page;
    item.rect = rect;
    item.pictureFile = file;
    m_items.push_back(std::move(item));
}

void Report::drawLine(double x1, double y1, double x2, double y2, double width)
{
    checkRunning();
    ReportItem item;
    item.kind = ReportItem::Line;
    item.page = m_page;
    // Holds the start and the extent, which may be negative; the top left and bottom right corners
    // give both ends back when drawing.
    item.rect = QRectF(x1, y1, x2 - x1, y2 - y1);
    item.lineWidth = width;
    m_items.push_back(std::move(item));
}

void Report::drawBox(const QRectF &rect, int shade, int borders, double width)
{
    checkRunning();
    // The shade is added before the borders, which would otherwise be covered by it.
    if (shade > 0) {
        ReportItem item;
        item.kind = ReportItem::Box;
        item.page = m_page;
        item.rect = rect;
        item.shade = std::clamp(shade, 0, 100);
        m_items.push_back(std::move(item));
    }
    if (borders & BorderLeft)
        drawLine(rect.left(), rect.top(), rect.left(), rect.bottom(), width);
    if (borders & BorderRight)
        drawLine(rect.right(), rect.top(), rect.right(), rect.bottom(), width);
    if (borders & BorderTop)
        drawLine(rect.left(), rect.top(), rect.right(), rect.top(), width);
    if (borders & BorderBottom)
        drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom(), width);
}

// ---------------------------------------------------------------- PDF

bool Report::writePdf(const QString &file, QString *error) const
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (m_running || m_pages.empty())
        return fail(QStringLiteral("La stampa non è conclusa."));
    // Written beside the old output, which is replaced only by the whole new file.
    std::unique_ptr<FileReplacement> replacement;
    try {
        replacement = std::make_unique<FileReplacement>(file);
    } catch (const ValtorError &e) {
        return fail(e.message());
    }
    const QString written = replacement->temporaryPath();
    {
        // The inner block ends the writer's life before the file is read back and moved into
        // place.
        QPdfWriter writer(written);
        writer.setResolution(dpi);
        writer.setTitle(m_title);
        writer.setCreator(m_creator.isEmpty() ? m_author : m_creator);
        auto layoutOf = [](Orientation o) {
            return QPageLayout(QPageSize(QPageSize::A4),
                o == Orientation::Portrait ? QPageLayout::Portrait : QPageLayout::Landscape, QMarginsF(0, 0, 0, 0));
        };
        // A page layout must be set before its page begins: here before the painter starts,
        // further down before newPage().
        writer.setPageLayout(layoutOf(m_pages.front().orientation));
        QPainter painter;
        if (!painter.begin(&writer))
            return fail(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(file));
        // Runs on across the pages and is not reset, which relies on the items being in page
        // order.
        size_t next = 0;
        // Consecutive texts mostly share a font and a colour: they are set when they change.
        std::optional<ReportFont> fontSet;
        double wordSpacingSet = 0;
        std::optional<QColor> textPenSet;
        for (size_t p = 0; p < m_pages.size(); ++p) {
            if (p > 0) {
                writer.setPageLayout(layoutOf(m_pages[p].orientation));
                if (!writer.newPage())
                    return fail(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(file));
            }
            for (; next < m_items.size() && m_items[next].page == int(p + 1); ++next) {
                const ReportItem &item = m_items[next];
                const QRectF r(
                    toPx(item.rect.x()), toPx(item.rect.y()), toPx(item.rect.width()), toPx(item.rect.height()));
                switch (item.kind) {
                case ReportItem::Text: {
                    // The optional starts empty and so differs from any colour, which sets the pen
                    // for the first text.
                    if (textPenSet != item.font.color) {
                        painter.setPen(item.font.color);
                        textPenSet = item.font.color;
                    }
                    double extra = 0;
                    // The words of a justified line go out as one text, with the extra width added
                    // to each space through the word spacing, in pixels.
                    const size_t end = wordsOfLine(m_items, next, extra);
                    const double wordSpacing = end > next + 1 ? toPx(extra) : 0;
                    if (fontSet != item.font || wordSpacingSet != wordSpacing) {
                        QFont font = item.font.toFont();
                        font.setWordSpacing(wordSpacing);
                        painter.setFont(font);
                        fontSet = item.font;
                        wordSpacingSet = wordSpacing;
                    }
                    if (end == next + 1) {
                        painter.drawText(r.topLeft(), item.text);
                        break;
                    }
                    QString line = item.text;
                    for (size_t k = next + 1; k < end; ++k)
                        line += QLatin1Char(' ') + m_items[k].text;
                    painter.drawText(r.topLeft(), line);
                    // Stops at the last word drawn; the loop's own step then moves on to the first
                    // item after it.
                    next = end - 1;
                    break;
                }
                case ReportItem::Line:
                    // Texts and lines share the painter's pen, so the next text must set its
                    // colour again.
                    textPenSet.reset();
                    painter.setPen(QPen(Qt::black, toPx(item.lineWidth)));
                    painter.drawLine(r.topLeft(), r.bottomRight());
                    break;
                case ReportItem::Box: {
                    // The shade is the percentage of black: 20 gives 255 - 51 = 204, and 100 gives
                    // 0.
                    const int grey = 255 - item.shade * 255 / 100;
                    painter.fillRect(r, QColor(grey, grey, grey));
                    break;
                }
                case ReportItem::Picture:
                    if (item.pictureFile.isEmpty()) {
                        painter.drawImage(r, item.picture);
                    } else {
                        QImageReader reader(item.pictureFile);
                        // Turns a photo upright according to the orientation stored in its file.
                        reader.setAutoTransform(true);
                        const QImage picture = reader.read();
                        if (!picture.isNull())
                            painter.drawImage(r, picture);
                    }
                    break;
                }
            }
        }
        if (!painter.end())
            return fail(QStringLiteral("Impossibile scrivere il file \"%1\".").arg(file));
    }
    // A write cut short (a full disk) leaves no end-of-file marker.
    QFile check(written);
    // The marker stands at the very end of a PDF, so the last 32 bytes are enough: a file of 10000
    // bytes is read from 9968 on.
    if (!check.open(QIODevice::ReadOnly) || check.size() < 6 || !check.seek(std::max<qint64>(0, check.size() - 32))
        || !check.readAll().contains("%%EOF"))
        return fail(
            QStringLiteral("Impossibile scrivere il file \"%1\": spazio su disco esaurito o file non scrivibile.")
                .arg(file));
    // Closed before the move, as Windows does not rename a file that is still open this way.
    check.close();
    try {
        replacement->commit();
    } catch (const ValtorError &e) {
        return fail(e.message());
    }
    return true;
}
