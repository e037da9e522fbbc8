#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QTextDocument;

// A report drawn page by page in millimetres from the top-left corner of the page, the way printed forms are
// laid out: a current line with a height from its font, tab stops filled cell by cell, wrapped and rich texts
// printed a line at a time, pictures, lines and boxes, and page events for headers and footers. Everything
// drawn is recorded in a display list; the PDF is written from it once the page count is known.

enum class TabJustify { Left, Center, Right };

enum TabBorder { NoBorder = 0, BorderLeft = 1, BorderRight = 2, BorderTop = 4, BorderBottom = 8, BorderBox = 15 };

// One tab stop: a cell of the current line.
struct ReportTab {
    static constexpr double next = -1; // position: right after the previous tab
    double position = next; // mm from the page's left edge
    double width = 0; // mm
    TabJustify justify = TabJustify::Left;
    double margin = 0; // inner margin, mm
    int borders = NoBorder;
    int shade = 0; // percent grey, 0 none
};

// The font of what is printed next.
struct ReportFont {
    QString family = QStringLiteral("Liberation Sans");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QColor color = Qt::black;

    QFont toFont() const;
    bool operator==(const ReportFont &) const = default;
};

// One thing drawn, as the display list keeps it. Texts: x at the start and y at the baseline; lines: from
// (x, y) to (x + width, y + height); boxes and pictures: their rectangle.
struct ReportItem {
    enum Kind { Text, Line, Box, Picture };
    Kind kind = Text;
    int page = 1;
    QRectF rect;
    QString text;
    ReportFont font;
    double lineWidth = 0; // mm, lines and box borders
    int shade = 0; // boxes: percent grey fill
    QImage picture;
    // A picture kept as its file until the PDF is written, decoded then and released at once.
    QString pictureFile;
};

// A line of laid-out text: its pieces at their x positions (justified lines give a piece per word), and its own
// height when it has one (rich text), else the report's line height.
struct ReportTextLine {
    struct Run {
        QString text;
        double x = 0;
        ReportFont font;
        double width = -1; // mm, as laid out; below 0: measured when printed
    };
    std::vector<Run> runs;
    double height = 0; // mm, 0: the report's line height
    double ascent = 0; // mm above the baseline, with height
    bool isBlank() const;
};

class Report {
public:
    enum class Orientation { Portrait, Landscape };

    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Page: A4, 15 mm margins unless set; an orientation change takes effect from the next page.
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    Orientation orientation() const { return m_orientation; }
    // Of the page being printed (its footer too), else of the next page.
    double pageWidth() const;
    double pageHeight() const;
    void setMargins(double left, double top, double right, double bottom);
    double marginLeft() const { return m_marginLeft; }
    double marginTop() const { return m_marginTop; }
    double marginRight() const { return m_marginRight; }
    double marginBottom() const { return m_marginBottom; }
    // Printable width between the side margins.
    double printWidth() const { return pageWidth() - m_marginLeft - m_marginRight; }

    // Document information written into the PDF.
    void setTitle(const QString &title) { m_title = title; }
    void setAuthor(const QString &author) { m_author = author; }
    void setCreator(const QString &creator) { m_creator = creator; }

    // Events: a page has started (the position is at the top margin), a page is about to end (footer).
    std::function<void(Report &)> pageStarted;
    std::function<void(Report &)> pageEnding;

    // The run: begin starts the first page, newPage ends the current one and starts the next, end ends the
    // last page and puts the page count in place of totalPagesMacro() in every text.
    void begin();
    void newPage();
    void end();
    bool isRunning() const { return m_running; }
    int currentPage() const { return m_page; }
    int pageCount() const { return int(m_pages.size()); }
    static QString totalPagesMacro();

    // Writes the recorded pages as PDF with embedded fonts; false with a reason when it cannot.
    bool writePdf(const QString &file, QString *error = nullptr) const;
    const std::vector<ReportItem> &items() const { return m_items; }

    // Fonts.
    const ReportFont &font() const { return m_font; }
    void setFont(const ReportFont &font) { m_font = font; }
    void setFontName(const QString &family) { m_font.family = family; }
    void setFontSize(double points) { m_font.size = points; }
    void setBold(bool on) { m_font.bold = on; }
    void setItalic(bool on) { m_font.italic = on; }
    void setUnderline(bool on) { m_font.underline = on; }
    void setStrikeOut(bool on) { m_font.strikeOut = on; }
    // Width of a text at the current font, mm.
    double textWidth(const QString &text) const;
    double textWidth(const QString &text, const ReportFont &font) const;

    // Lines. The line height is 1.2 times the font size, or fixed at a number of lines per inch (0: by font).
    void setLinesPerInch(double lines) { m_linesPerInch = lines; }
    double lineHeight() const;
    // Top of the current line, mm.
    double yPos() const { return m_y; }
    void setYPos(double y) { m_y = y; }
    double baseline() const;
    // Moves the current line so that its baseline is at y.
    void setBaseline(double y) { m_y += y - baseline(); }
    // Whole lines of the current height still fitting above the bottom margin, counting the current one.
    int linesLeft() const;
    // Ends the current line: the next one starts one line height below, at the first tab.
    void newLine();
    // The current line's height until the next newLine (0: by font).
    void setCurrentLineHeight(double mm, double ascent = 0);

    // Tabs: the current set, and sets saved by number.
    void clearTabs();
    void addTab(const ReportTab &tab);
    const std::vector<ReportTab> &tabs() const { return m_tabs; }
    // Puts back a set taken from tabs().
    void setTabs(std::vector<ReportTab> tabs)
    {
        m_tabs = std::move(tabs);
        m_nextTab = 0;
    }
    void saveTabs(int number);
    void restoreTabs(int number);
    // Every saved set, to put back after another part of the program has printed into the report.
    std::map<int, std::vector<ReportTab>> savedTabSets() const { return m_savedTabs; }
    void setSavedTabSets(std::map<int, std::vector<ReportTab>> sets) { m_savedTabs = std::move(sets); }
    // Prints a text into the next tab of the current line; an empty text still draws borders and shade.
    void printTab(const QString &text);
    // The left edge of the next tab that printTab would fill.
    double nextTabX() const;

    // Texts at a position on the current line's baseline.
    void printLeft(const QString &text, double x);
    void printCenter(const QString &text, double x);
    void printRight(const QString &text, double x);

    // Wrapped plain text between two x positions (paragraphs at line ends), at the current font.
    std::vector<ReportTextLine> wrapText(const QString &text, double x1, double x2, Qt::Alignment alignment) const;
    // Rich text between two x positions with its own formats; its default font is the current font.
    std::vector<ReportTextLine> layoutRichText(const QTextDocument &document, double x1, double x2) const;
    // Prints a laid-out line on the current line (which takes the line's height when it has one).
    void printTextLine(const ReportTextLine &line);

    // Pictures, lines and boxes, mm.
    void drawPicture(const QImage &picture, const QRectF &rect);
    // The picture file (turned as its EXIF orientation says) drawn into rect: only its name is kept until the
    // PDF is written, so that a book of many photographs holds one decoded picture at a time.
    void drawPictureFile(const QString &file, const QRectF &rect);
    void drawLine(double x1, double y1, double x2, double y2, double width = 0.2);
    void drawBox(const QRectF &rect, int shade, int borders = BorderBox, double width = 0.2);

private:
    void startPage();
    void finishPage();
    void checkRunning() const;
    void addText(const QString &text, double x, const ReportFont &font, double width = -1);
    double cellX(size_t index) const;

    struct PageInfo {
        Orientation orientation;
    };

    Orientation m_orientation = Orientation::Portrait;
    double m_marginLeft = 15, m_marginTop = 15, m_marginRight = 15, m_marginBottom = 15;
    QString m_title, m_author, m_creator;
    bool m_running = false;
    bool m_inFooter = false;
    int m_page = 0;
    std::vector<PageInfo> m_pages;
    std::vector<ReportItem> m_items;
    ReportFont m_font;
    double m_linesPerInch = 0;
    double m_y = 0;
    double m_lineHeightOverride = 0;
    double m_ascentOverride = 0;
    std::vector<ReportTab> m_tabs;
    std::map<int, std::vector<ReportTab>> m_savedTabs;
    size_t m_nextTab = 0;
};

// Points and millimetres.
inline double pointsToMm(double points)
{
    return points * 25.4 / 72.0;
}
