/*
 * Implements a word-processing control on three QTextDocuments: main text, header and footer. One
 * cursor, m_cursor, carries the position, the selection and the format for the next text, and
 * switching parts replaces it. Tables are found by ids that callers choose, with rows and columns
 * counted from 1. Measures come in as twips and are turned into pixels for Qt. RTF goes in and out
 * through RtfReader and RtfWriter.
 */
#include "textcontrol.h"

#include "platform/core/valtorerror.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfunits.h"
#include "platform/richtext/rtfwriter.h"

#include <QTextBlock>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

double pixels(int twips)
{
    return twips / kTwipsPerPixel;
}

std::unique_ptr<QTextDocument> newDocument()
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    return document;
}

// The pair has to go first; replacing single CRs before it would turn each CR LF into two breaks.
QString normalisedBreaks(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// m_cursor is built from m_main, so m_main must be declared before it in the class.
TextControl::TextControl()
    : m_main(newDocument())
    , m_header(newDocument())
    , m_footer(newDocument())
    , m_cursor(m_main.get())
{
}

RtfPageSetup TextControl::page() const
{
    return {PageWidth, PageHeight, PageMarginL, PageMarginT, PageMarginR, PageMarginB};
}

// Part 1 is the header, 4 the footer, any other number the main text. The new cursor stands at the
// start, so the earlier position, selection and chosen format are lost.
void TextControl::HeaderFooterActivate(int part)
{
    QTextDocument *target = part == 1 ? m_header.get() : part == 4 ? m_footer.get() : m_main.get();
    m_cursor = QTextCursor(target);
}

int TextControl::SelStart() const
{
    return m_cursor.selectionStart();
}

void TextControl::setSelStart(int position)
{
    // characterCount includes the final paragraph mark, so an empty document counts 1 and its last
    // position is 0. Positions outside the text are moved to the nearest end.
    const int last = std::max(0, active()->characterCount() - 1);
    const int target = std::clamp(position, 0, last);
    // Staying where it is keeps the format chosen for what is typed next.
    if (!m_cursor.hasSelection() && m_cursor.position() == target)
        return;
    m_cursor.setPosition(target);
}

int TextControl::SelLength() const
{
    return m_cursor.selectionEnd() - m_cursor.selectionStart();
}

// Selects from the start of the current selection. A negative length reaches to the end of the
// text, zero drops the selection and a length too great is cut: from 5, 100 characters in a text
// whose last position is 19 end at 19.
void TextControl::setSelLength(int length)
{
    const int start = m_cursor.selectionStart();
    const int last = std::max(0, active()->characterCount() - 1);
    const int end = length < 0 ? last : std::clamp(start + length, start, last);
    m_cursor.setPosition(start);
    m_cursor.setPosition(end, QTextCursor::KeepAnchor);
}

QString TextControl::SelText() const
{
    QString text = m_cursor.selectedText();
    // Qt marks a paragraph break with one character, so the text returned can be longer than
    // SelLength.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

void TextControl::setSelText(const QString &text)
{
    // A new paragraph takes its paragraph's format but not a page break before it.
    const QStringList parts = normalisedBreaks(text).split(u'\n');
    // Inserting the first piece also removes the selection, even when the piece is empty; setting
    // an empty text therefore deletes.
    m_cursor.insertText(parts.first());
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QTextBlockFormat format = m_cursor.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        m_cursor.insertBlock(format, m_cursor.charFormat());
        m_cursor.insertText(parts.at(i));
    }
}

QString TextControl::FontName() const
{
    const QStringList families = m_cursor.charFormat().fontFamilies().toStringList();
    return families.isEmpty() ? active()->defaultFont().family() : families.first();
}

void TextControl::setFontName(const QString &family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    m_cursor.mergeCharFormat(f);
}

// Rounded to whole points, so 10.5 reads as 11. Without a size in the format, the document's
// default font gives it.
int TextControl::FontSize() const
{
    const double size = m_cursor.charFormat().fontPointSize();
    return int(std::lround(size > 0 ? size : active()->defaultFont().pointSizeF()));
}

void TextControl::setFontSize(int points)
{
    QTextCharFormat f;
    f.setFontPointSize(points);
    m_cursor.mergeCharFormat(f);
}

bool TextControl::FontBold() const
{
    // Demi-bold and heavier weights count as bold.
    return m_cursor.charFormat().fontWeight() >= QFont::DemiBold;
}

void TextControl::setFontBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    m_cursor.mergeCharFormat(f);
}

bool TextControl::FontUnderline() const
{
    return m_cursor.charFormat().fontUnderline();
}

void TextControl::setFontUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    m_cursor.mergeCharFormat(f);
}

bool TextControl::FontItalic() const
{
    return m_cursor.charFormat().fontItalic();
}

void TextControl::setFontItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    m_cursor.mergeCharFormat(f);
}

// Codes are 0 left, 1 right, 2 centred and 3 justified, the order of the array in setAlignment.
// The two must stay in step, because callers save a value here and set it again later.
int TextControl::Alignment() const
{
    const Qt::Alignment a = m_cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        return 3;
    if (a & Qt::AlignHCenter)
        return 2;
    if ((a & Qt::AlignRight) && !(a & Qt::AlignLeft))
        return 1;
    return 0;
}

void TextControl::setAlignment(int alignment)
{
    static const Qt::Alignment values[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
    QTextBlockFormat f;
    // Codes out of range go to the nearest one: -1 becomes left, 7 justified.
    f.setAlignment(values[std::clamp(alignment, 0, 3)]);
    m_cursor.mergeBlockFormat(f);
}

// A reading error becomes false; exceptions other than ValtorError pass through.
bool TextControl::PasteRtf(const QString &rtf)
{
    if (!RtfReader::isRtf(rtf))
        return false;
    try {
        RtfReader::insert(rtf, m_cursor);
    } catch (const ValtorError &) {
        return false;
    }
    return true;
}

// Selects the match, so a following setSelText replaces it. With no match the cursor stays put and
// -1 is returned. The search ignores case, which is Qt's default.
int TextControl::Find(const QString &text, int from)
{
    const QTextCursor found = active()->find(text, std::max(0, from));
    if (found.isNull())
        return -1;
    m_cursor = found;
    return found.selectionStart();
}

// The field is a single placeholder character whose format carries the page number property; the
// character alone means nothing.
void TextControl::FieldInsertPageNumber()
{
    QTextCharFormat f = m_cursor.charFormat();
    f.setProperty(kPageNumberFieldProperty, true);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), f);
}

// Inserts no character: the paragraph at the cursor, or each selected one, is marked to start a
// new page.
void TextControl::InsertPageBreak()
{
    QTextBlockFormat f;
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_cursor.mergeBlockFormat(f);
}

void TextControl::InsertImage(const QImage &image, int widthTwips, int heightTwips)
{
    // The counter gives each image its own resource name; a repeated name would replace the
    // earlier image in the document.
    const QString name = QStringLiteral("wp-image-%1").arg(++m_imageCount);
    active()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    f.setWidth(pixels(widthTwips));
    f.setHeight(pixels(heightTwips));
    m_cursor.insertImage(f);
}

QTextTable *TextControl::table(int id) const
{
    const auto it = m_tables.constFind(id);
    return it == m_tables.constEnd() ? nullptr : it->data();
}

bool TextControl::TableInsert(int rows, int columns, int id)
{
    // An id already in use is refused, so a table can't be replaced by mistake.
    if (rows < 1 || columns < 1 || table(id))
        return false;
    QTextTableFormat f;
    f.setCellPadding(0);
    f.setCellSpacing(0);
    f.setBorder(0);
    f.setBorderCollapse(true);
    // Empty cells take the format in use, as typing there would.
    const QTextCharFormat format = m_cursor.charFormat();
    QTextTable *t = m_cursor.insertTable(rows, columns, f);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextCursor cell = t->cellAt(r, c).firstCursorPosition();
            // The block format is what text typed into an empty cell takes, so both formats are
            // set.
            cell.setBlockCharFormat(format);
            cell.setCharFormat(format);
        }
    }
    m_tables.insert(id, t);
    // Editing goes on in the first cell; moveAfterTable leaves the table again.
    m_cursor = t->cellAt(0, 0).firstCursorPosition();
    return true;
}

int TextControl::TableRows(int id) const
{
    const QTextTable *t = table(id);
    return t ? t->rows() : 0;
}

int TextControl::TableColumns(int id) const
{
    const QTextTable *t = table(id);
    return t ? t->columns() : 0;
}

// Row 0 is let through because the attribute setters take it as "all rows". Methods that need one
// cell raise it to 1 before calling.
void TextControl::checkCell(int id, int row, int column) const
{
    const QTextTable *t = table(id);
    if (!t)
        throw ValtorError(QStringLiteral("La tabella %1 non esiste.").arg(id));
    if (row < 0 || row > t->rows() || column < 1 || column > t->columns())
        throw ValtorError(QStringLiteral("La cella %1, %2 della tabella %3 non esiste.").arg(row).arg(column).arg(id));
}

// Counts from 1, unlike SelStart: a cell whose text begins at position 20 returns 21. Row 0 reads
// the first row.
int TextControl::TableCellStart(int id, int row, int column) const
{
    checkCell(id, std::max(row, 1), column);
    return table(id)->cellAt(std::max(row, 1) - 1, column - 1).firstPosition() + 1;
}

int TextControl::TableCellLength(int id, int row, int column) const
{
    checkCell(id, std::max(row, 1), column);
    const QTextTableCell cell = table(id)->cellAt(std::max(row, 1) - 1, column - 1);
    // An empty cell gives 0, and a paragraph break inside the cell counts as one.
    return cell.lastPosition() - cell.firstPosition();
}

QString TextControl::TableCellText(int id, int row, int column) const
{
    checkCell(id, std::max(row, 1), column);
    const QTextTableCell cell = table(id)->cellAt(std::max(row, 1) - 1, column - 1);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return text;
}

// Replaces the cell's content through a separate cursor. The text takes the format in use at
// m_cursor, not that of the cell, so where the caller left the cursor matters.
void TextControl::setTableCellText(int id, int row, int column, const QString &text)
{
    checkCell(id, std::max(row, 1), column);
    const QTextTableCell cell = table(id)->cellAt(std::max(row, 1) - 1, column - 1);
    const QTextCharFormat format = m_cursor.charFormat();
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
    c.insertText(normalisedBreaks(text), format);
}

// Attribute 1 is the column width, 2 all four borders, and 5 to 8 the left, top, right and bottom
// border. Values are in twips.
void TextControl::setTableCellAttribute(int id, int row, int column, int attribute, int value)
{
    checkCell(id, row, column);
    QTextTable *t = table(id);
    if (attribute == 1) {
        QTextTableFormat f = t->format();
        QList<QTextLength> widths = f.columnWidthConstraints();
        // The list may be shorter than the table; columns without a width are filled up with a
        // variable length so that the index below exists. The width holds for the whole column,
        // whatever the row.
        while (widths.size() < t->columns())
            widths.append(QTextLength());
        widths[column - 1] = QTextLength(QTextLength::FixedLength, pixels(value));
        f.setColumnWidthConstraints(widths);
        t->setFormat(f);
        return;
    }
    if (attribute != 2 && (attribute < 5 || attribute > 8))
        throw ValtorError(QStringLiteral("Attributo di cella %1 non previsto.").arg(attribute));
    // In a table of 3 rows, row 0 gives 0 to 2 and row 2 gives only 1.
    const int first = row == 0 ? 0 : row - 1;
    const int last = row == 0 ? t->rows() - 1 : row - 1;
    const double width = pixels(std::max(0, value));
    const auto style = value > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    for (int r = first; r <= last; ++r) {
        QTextTableCell cell = t->cellAt(r, column - 1);
        // Starts from the cell's present format, so sides not named keep their lines and several
        // calls add up: 6, then 7, leaves a top and a right border.
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        const QBrush black(Qt::black);
        if (attribute == 2 || attribute == 5) {
            f.setLeftBorder(width);
            f.setLeftBorderStyle(style);
            f.setLeftBorderBrush(black);
        }
        if (attribute == 2 || attribute == 6) {
            f.setTopBorder(width);
            f.setTopBorderStyle(style);
            f.setTopBorderBrush(black);
        }
        if (attribute == 2 || attribute == 7) {
            f.setRightBorder(width);
            f.setRightBorderStyle(style);
            f.setRightBorderBrush(black);
        }
        if (attribute == 2 || attribute == 8) {
            f.setBottomBorder(width);
            f.setBottomBorderStyle(style);
            f.setBottomBorderBrush(black);
        }
        cell.setFormat(f);
    }
}

// Takes rows as setTableCellAttribute does: 0 colours the whole column.
void TextControl::setTableCellBackground(int id, int row, int column, const QColor &color)
{
    checkCell(id, row, column);
    QTextTable *t = table(id);
    const int first = row == 0 ? 0 : row - 1;
    const int last = row == 0 ? t->rows() - 1 : row - 1;
    for (int r = first; r <= last; ++r) {
        QTextTableCell cell = t->cellAt(r, column - 1);
        QTextTableCellFormat f = cell.format().toTableCellFormat();
        f.setBackground(color);
        cell.setFormat(f);
    }
}

void TextControl::moveAfterTable(int id)
{
    if (QTextTable *t = table(id)) {
        // Uses the table's own document, so this also switches to the part that holds the table.
        // An unknown id changes nothing.
        m_cursor = QTextCursor(t->document());
        m_cursor.setPosition(t->lastPosition() + 1);
    }
}

QByteArray TextControl::toRtf() const
{
    const auto shown = [this](int bit, const QTextDocument &part) {
        // Header and footer are written only if their bit is set and they hold something; 5 allows
        // both.
        return (HeaderFooter & bit) && !part.isEmpty() ? &part : nullptr;
    };
    return RtfWriter::write(*m_main, page(), shown(1, *m_header), shown(4, *m_footer));
}

// Returns the page setup found in the RTF without applying it; the caller decides whether to use
// it.
RtfPageSetup TextControl::loadRtf(const QByteArray &rtf, bool atSelection)
{
    RtfPageSetup given;
    if (atSelection) {
        RtfReader::insert(rtf, m_cursor, &given);
    } else {
        // Replacing the text removes its tables, so their ids are forgotten. The ids of all parts
        // share this map and go together, even when only a header is loaded.
        m_tables.clear();
        RtfReader::read(rtf, *active(), &given);
        m_cursor = QTextCursor(active());
    }
    return given;
}
