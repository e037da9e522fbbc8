#pragma once

#include "platform/richtext/rtfpage.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

class QTextTable;

// The word-processor control the compositions write into: a rich text with its page, a header and a footer,
// an input position with the format that typing takes there, and tables numbered by the composer.
// Positions count characters from 0, a paragraph end counting one; table cell positions count from 1.
class TextControl {
public:
    TextControl();
    TextControl(const TextControl &) = delete;
    TextControl &operator=(const TextControl &) = delete;

    QTextDocument &document() { return *m_main; }
    const QTextDocument &document() const { return *m_main; }
    QTextDocument &header() { return *m_header; }
    QTextDocument &footer() { return *m_footer; }
    const QTextDocument &header() const { return *m_header; }
    const QTextDocument &footer() const { return *m_footer; }

    // The page, twips.
    int PageWidth = 11906;
    int PageHeight = 16838;
    int PageMarginL = 1440;
    int PageMarginT = 1440;
    int PageMarginR = 1440;
    int PageMarginB = 1440;
    RtfPageSetup page() const;
    // Settings the compositions make; they change nothing of the text.
    int Language = 0;
    int ViewMode = 0;
    bool FormatSelection = false;
    int Top = 0;

    // Header and footer shown: bit 1 the header, bit 4 the footer (5 both). A shown one that holds text is
    // saved with the document.
    int HeaderFooter = 0;
    // Where the input position is: 0 the text, 1 the header, 4 the footer.
    void HeaderFooterActivate(int part);

    int SelStart() const;
    // Out of range positions go to the nearest end; the format chosen for typing stays when the position
    // does not change.
    void setSelStart(int position);
    int SelLength() const;
    // -1 selects to the end of the text.
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selection at the input position, which moves after it; CR LF, LF and CR end a paragraph.
    void setSelText(const QString &text);

    // The format at the input position: of the selection when there is one, of what is typed next.
    QString FontName() const;
    void setFontName(const QString &family);
    int FontSize() const;
    void setFontSize(int points);
    bool FontBold() const;
    void setFontBold(bool on);
    bool FontUnderline() const;
    void setFontUnderline(bool on);
    bool FontItalic() const;
    void setFontItalic(bool on);
    // 0 left, 1 right, 2 centred, 3 justified: of the paragraphs of the selection.
    int Alignment() const;
    void setAlignment(int alignment);

    // Inserts RTF at the input position (replacing the selection), which moves after it; false when the text
    // is not RTF or cannot be read.
    bool PasteRtf(const QString &rtf);
    // Selects the first occurrence of text from the position (-1: from the start); its position, or -1.
    int Find(const QString &text, int from = -1);
    // A page number field at the input position.
    void FieldInsertPageNumber();
    // The paragraph at the input position starts a new page.
    void InsertPageBreak();
    // A picture at the input position, shown at the given size.
    void InsertImage(const QImage &image, int widthTwips, int heightTwips);

    // A table of rows x columns at the input position, under a number of the caller's; the input position
    // goes to its first cell. False when the number is taken or the size is not positive.
    bool TableInsert(int rows, int columns, int id);
    // 0 for a table that is not there.
    int TableRows(int id) const;
    int TableColumns(int id) const;
    // Start (from 1) and length of a cell's text; raises ValtorError for a cell that is not there.
    int TableCellStart(int id, int row, int column) const;
    int TableCellLength(int id, int row, int column) const;
    QString TableCellText(int id, int row, int column) const;
    // The cell's text replaced in the format at the input position.
    void setTableCellText(int id, int row, int column, const QString &text);
    // Cell attributes: 1 the width (twips), 2 the width of every border line, 5 the left, 6 the top, 7 the
    // right, 8 the bottom border (twips, 0 none). Row 0 is the whole column. Raises ValtorError for a cell or
    // an attribute that is not there.
    void setTableCellAttribute(int id, int row, int column, int attribute, int value);
    void setTableCellBackground(int id, int row, int column, const QColor &color);
    // The input position after the table (on the paragraph that follows it).
    void moveAfterTable(int id);

    // The whole document as RTF: page, shown header and footer, text.
    QByteArray toRtf() const;
    // Reads RTF into the text: replacing it, or at the input position; the page the RTF gives is returned.
    RtfPageSetup loadRtf(const QByteArray &rtf, bool atSelection);

private:
    QTextTable *table(int id) const;
    QTextDocument *active() const { return m_cursor.document(); }
    void checkCell(int id, int row, int column) const;

    std::unique_ptr<QTextDocument> m_main;
    std::unique_ptr<QTextDocument> m_header;
    std::unique_ptr<QTextDocument> m_footer;
    QTextCursor m_cursor;
    QHash<int, QPointer<QTextTable>> m_tables;
    int m_imageCount = 0;
};
