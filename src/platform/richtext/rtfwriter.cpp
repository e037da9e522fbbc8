/*
 * Turns a QTextDocument into RTF bytes. The frame tree is walked in document order: frames lead to
 * blocks and tables, table cells lead back to blocks, and blocks emit control words and escaped
 * characters. The byte buffer, the pending-blank flag and the current character state are shared
 * by these steps, so output is kept small by writing just the differences. Fonts and colours are
 * numbered as they are met, which is why the preamble with their tables is built last and put in
 * front. Header and footer are written before the body and share those tables.
 */
#include "rtfwriter.h"

#include "rtfcodepage.h"
#include "rtfunits.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using rtf::cp1252Byte;
using rtf::cp1252Char;

// Rounds to the nearest twip, halves away from zero: 2.5 pixels give 37.5 and so 38.
int twips(double pixels)
{
    return int(std::lround(pixels * kTwipsPerPixel));
}

// Character formatting as the RTF reader would hold it at the current point. Font and size start
// at -1, which no real state has, so the first changeTo of a part states both; the other defaults
// match RTF's own and need no word.
struct CharState {
    int font = -1;
    int size = -1; // half points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // 0 means no colour; otherwise the 1-based entry of the colour table, for background as well.
    int foreground = 0;
    int background = 0;
    // 0 is the baseline, 1 superscript, 2 subscript.
    int vertical = 0;
    // Includes strike, so writeBlock also notices a run that differs in nothing else.
    bool operator==(const CharState &) const = default;
};

// Placeholders: "$NAME$", "$KEY#IMMOBILI$", "~$NAME$".
const QRegularExpression &placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("~?\\$[A-Za-z0-9#^_\\-]+\\$"));
    return pattern;
}

// True when the item after the iterator's block is a table.
bool startsTable(QTextFrame::iterator it)
{
    // The iterator is a copy, so stepping it leaves the caller's loop where it was.
    ++it;
    return !it.atEnd() && qobject_cast<const QTextTable *>(it.currentFrame());
}

// Serves one write call: the font and colour tables grow across header, footer and body and are
// not reset. It keeps a reference to the document, which must outlive it.
class Writer {
public:
    explicit Writer(const QTextDocument &document)
        : m_body(document)
        , m_document(&document)
    {
        // The default family is registered first and so gets index 0, the font that "\deff0"
        // names. Sizes are half points, so 12 pt is 24; a font sized in pixels reports no point
        // size and falls back to 24.
        const QFont font = document.defaultFont();
        m_defaultFamily = font.family().isEmpty() ? QStringLiteral("Arial") : font.family();
        m_defaultSize = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF() * 2)) : 24;
        fontIndex(m_defaultFamily);
    }

    QByteArray write(const RtfPageSetup *page = nullptr, const QTextDocument *header = nullptr,
        const QTextDocument *footer = nullptr);

private:
    QByteArray writePart(const QTextDocument &document);
    void writeFrame(const QTextFrame *frame);
    void writeBlock(const QTextBlock &block, bool inTable, bool endsCell);
    void writeTable(const QTextTable *table);
    void writeCell(const QTextTableCell &cell);
    void writeImage(const QTextImageFormat &format);
    CharState stateOf(const QTextCharFormat &format);
    void changeTo(const CharState &target);
    void openStrike();
    void closeStrike();
    void word(const char *name);
    void word(const char *name, int parameter);
    void symbol(const char *text);
    void character(char16_t c, QByteArray &out, bool &delimiter);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);

    const QTextDocument &m_body;
    // Images and nested blocks are looked up here, since header and footer are documents with
    // their own resources and positions.
    const QTextDocument *m_document; // the part being written
    QByteArray m_out;
    bool m_delimiter = false; // the last token was a control word: text needs a blank first
    CharState m_current;
    CharState m_atStrike; // the state when the strike-out opened
    // The position in this list is the number written after "\f".
    QStringList m_fonts;
    // RGB without alpha; an entry's number in the RTF is its position plus one.
    QList<QRgb> m_colors;
    QString m_defaultFamily;
    int m_defaultSize = 24;
};

// The blank that ends a control word is left pending, because a following backslash or brace ends
// the word by itself; character() adds it when plain text follows.
void Writer::word(const char *name)
{
    m_out += '\\';
    m_out += name;
    m_delimiter = true;
}

void Writer::word(const char *name, int parameter)
{
    m_out += '\\';
    m_out += name;
    m_out += QByteArray::number(parameter);
    m_delimiter = true;
}

// For braces, which end a preceding control word without a blank.
void Writer::symbol(const char *text)
{
    m_out += text;
    m_delimiter = false;
}

// Buffer and flag are passed in rather than taken from the members, so that write() can escape
// font names into the preamble with the same rules.
void Writer::character(char16_t c, QByteArray &out, bool &delimiter)
{
    auto control = [&](const char *name) {
        out += '\\';
        out += name;
        delimiter = true;
    };
    switch (c) {
    case u'\\':
        out += "\\\\";
        delimiter = false;
        return;
    case u'{':
        out += "\\{";
        delimiter = false;
        return;
    case u'}':
        out += "\\}";
        delimiter = false;
        return;
    case u'\t':
        control("tab");
        return;
    case QChar::LineSeparator:
        control("line");
        return;
    case QChar::ParagraphSeparator:
        control("line");
        return;
    default:
        break;
    }
    // Tabs were handled above; the remaining control characters have no text form here and are
    // dropped.
    if (c < 0x20)
        return;
    if (c < 0x7F) {
        // The reader swallows one blank after a control word. Without it "b" followed by the text
        // "1" would read as "\b1", and a text that starts with a blank would lose it.
        if (delimiter)
            out += ' ';
        out += char(c);
        delimiter = false;
        return;
    }
    // Code page 1252 characters become two hex digits: the euro sign is byte 0x80, giving "\'80".
    const int byte = cp1252Byte(c);
    if (byte >= 0) {
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    } else {
        out += "\\u";
        out += QByteArray::number(c > 32767 ? int(c) - 65536 : int(c));
        out += '?';
    }
    delimiter = false;
}

// Adds unknown families at the end and removes none, so indices already written stay valid.
int Writer::fontIndex(const QString &family)
{
    qsizetype index = m_fonts.indexOf(family);
    if (index < 0) {
        m_fonts.append(family);
        index = m_fonts.size() - 1;
    }
    return int(index);
}

int Writer::colorIndex(const QColor &color)
{
    // Alpha is masked off, so colours that differ in transparency alone share an entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    qsizetype index = m_colors.indexOf(rgb);
    if (index < 0) {
        m_colors.append(rgb);
        index = m_colors.size() - 1;
    }
    // Shifted by one because entry 0 of the colour table is the empty, automatic one.
    return int(index) + 1;
}

// Registers the font and colours it meets as a side effect, so it has to run before write() builds
// the font and colour tables.
CharState Writer::stateOf(const QTextCharFormat &format)
{
    CharState s;
    QString family;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        family = families.first();
    if (family.isEmpty())
        family = format.property(QTextFormat::FontFamily).toString();
    s.font = fontIndex(family.isEmpty() ? m_defaultFamily : family);
    // Half points: 10.5 pt gives 21. A format without a positive point size takes the document's
    // default.
    s.size = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
        ? int(std::lround(format.fontPointSize() * 2))
        : m_defaultSize;
    // RTF knows just bold or not, so DemiBold and heavier weights count as bold.
    s.bold = format.fontWeight() >= QFont::DemiBold;
    s.italic = format.fontItalic();
    s.underline = format.fontUnderline();
    s.strike = format.fontStrikeOut();
    if (format.foreground().style() != Qt::NoBrush)
        s.foreground = colorIndex(format.foreground().color());
    if (format.background().style() != Qt::NoBrush)
        s.background = colorIndex(format.background().color());
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s.vertical = 1;
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s.vertical = 2;
    return s;
}

// Every property but strike-out.
void Writer::changeTo(const CharState &target)
{
    CharState &c = m_current;
    if (c.font != target.font)
        word("f", target.font);
    if (c.size != target.size)
        word("fs", target.size);
    if (c.bold != target.bold)
        target.bold ? word("b") : word("b0");
    if (c.italic != target.italic)
        target.italic ? word("i") : word("i0");
    if (c.underline != target.underline)
        target.underline ? word("ul") : word("ulnone");
    if (c.foreground != target.foreground)
        word("cf", target.foreground);
    if (c.background != target.background)
        word("highlight", target.background);
    if (c.vertical != target.vertical)
        word(target.vertical == 1 ? "super" : target.vertical == 2 ? "sub" : "nosupersub");
    // The old strike flag is kept because no strike word was written here; writeBlock still sees
    // the difference and calls openStrike or closeStrike.
    const bool strike = c.strike;
    c = target;
    c.strike = strike;
}

// "\strike " and "\strike0 " stand apart from other control words, so that removing either with its blank
// leaves valid RTF.
void Writer::openStrike()
{
    if (m_delimiter)
        m_out += ' ';
    m_out += "\\strike ";
    m_delimiter = false;
    m_current.strike = true;
    // Remembers the formatting that would still hold after the struck passage if the passage were
    // removed.
    m_atStrike = m_current;
}

void Writer::closeStrike()
{
    if (m_delimiter)
        m_out += ' ';
    m_out += "\\strike0 ";
    m_delimiter = false;
    // Words written inside the struck passage vanish with it when it is masked: state them again.
    const CharState inside = m_current;
    // Pretends to be back at the opening, so that changeTo writes what changed inside. If bold
    // began within the passage, "\b" follows "\strike0 " again; if nothing changed, nothing is
    // added.
    m_current = m_atStrike;
    m_current.strike = false;
    CharState target = inside;
    target.strike = false;
    changeTo(target);
}

// PNG and JPEG bytes that decode are embedded unchanged; other resources are converted to PNG.
void Writer::writeImage(const QTextImageFormat &format)
{
    const QVariant resource = m_document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    QByteArray data;
    const char *kind = nullptr;
    QSize pixels;
    if (resource.userType() == QMetaType::QByteArray) {
        data = resource.toByteArray();
        if (data.startsWith("\x89PNG"))
            kind = "pngblip";
        else if (data.startsWith("\xFF\xD8"))
            kind = "jpegblip";
        QImage image;
        // Decoding gives the pixel size and proves the bytes usable; on failure the fallback below
        // gets its turn.
        if (kind && image.loadFromData(data))
            pixels = image.size();
        else
            kind = nullptr;
    }
    if (!kind) {
        QImage image;
        if (resource.userType() == QMetaType::QImage)
            image = resource.value<QImage>();
        else if (resource.userType() == QMetaType::QPixmap)
            image = resource.value<QPixmap>().toImage();
        else if (resource.userType() == QMetaType::QByteArray)
            image.loadFromData(resource.toByteArray());
        // Leaves before the group is opened, so an image that cannot be loaded writes nothing and
        // the braces stay balanced.
        if (image.isNull())
            return;
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        kind = "pngblip";
        pixels = image.size();
    }
    // The goal size is the displayed size, each side falling back to its pixel count: a width of
    // 200 pixels gives "\picwgoal3000".
    const double width = format.width() > 0 ? format.width() : pixels.width();
    const double height = format.height() > 0 ? format.height() : pixels.height();
    symbol("{");
    word("pict");
    word(kind);
    word("picw", pixels.width());
    word("pich", pixels.height());
    word("picwgoal", twips(width));
    word("pichgoal", twips(height));
    // The line break also ends the last control word; without it leading hex digits would be read
    // as part of its number.
    m_out += "\r\n";
    const QByteArray hex = data.toHex();
    // 128 hex digits, or 64 image bytes, per line; readers skip the breaks.
    for (qsizetype i = 0; i < hex.size(); i += 128) {
        m_out += hex.mid(i, 128);
        m_out += "\r\n";
    }
    symbol("}");
}

// Writes the opening formatting, the paragraph properties, the characters with their format
// changes, and the end mark: "\cell" when endsCell is set, otherwise "\par". Strike-out is opened
// and closed within the block, so no struck passage crosses a paragraph end.
void Writer::writeBlock(const QTextBlock &block, bool inTable, bool endsCell)
{
    const QTextBlockFormat bf = block.blockFormat();
    if (!inTable && (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
        word("page");
        m_out += "\r\n";
        m_delimiter = false;
    }

    // The text of the block with the format of each character; a placeholder takes the format of its
    // first character so that no control word falls inside it.
    QString text;
    std::vector<QTextCharFormat> formats;
    // One entry per UTF-16 unit of text, an index into formats and likewise into states; the three
    // must stay in step.
    std::vector<int> formatOf;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        formats.push_back(fragment.charFormat());
        const QString fragmentText = fragment.text();
        text += fragmentText;
        formatOf.insert(formatOf.end(), fragmentText.size(), int(formats.size()) - 1);
    }
    if (text.contains(u'$')) {
        auto matches = placeholderPattern().globalMatch(text);
        while (matches.hasNext()) {
            const auto match = matches.next();
            // For "$NAME$" at position 5, units 6 to 10 take the format of unit 5.
            for (qsizetype i = match.capturedStart() + 1; i < match.capturedEnd(); ++i)
                formatOf[i] = formatOf[match.capturedStart()];
        }
    }

    std::vector<CharState> states;
    states.reserve(formats.size());
    for (const QTextCharFormat &f : formats)
        states.push_back(stateOf(f));
    // An empty block has no fragments, so the block's own character format sets the font and size
    // of the empty line.
    const CharState first = states.empty() ? stateOf(block.charFormat()) : states[formatOf[0]];
    // Character formats come before "\pard", so that a paragraph opening such as "\pard\qc\'80 " stays one
    // piece; the blank keeps them apart from the text when that opening is cut out.
    changeTo(first);
    if (m_delimiter)
        m_out += ' ';
    // Resets the paragraph properties of the previous block, including its table membership. That
    // is why "\intbl" is repeated and why left alignment and zero margins need no word.
    word("pard");
    if (inTable)
        word("intbl");
    const Qt::Alignment alignment = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
        word("qc");
    else if (alignment & Qt::AlignJustify)
        word("qj");
    else if ((alignment & Qt::AlignRight) && !(alignment & Qt::AlignLeft))
        word("qr");
    if (const int v = twips(bf.leftMargin()))
        word("li", v);
    if (const int v = twips(bf.rightMargin()))
        word("ri", v);
    if (const int v = twips(bf.textIndent()))
        word("fi", v);
    if (const int v = twips(bf.topMargin()))
        word("sb", v);
    if (const int v = twips(bf.bottomMargin()))
        word("sa", v);
    switch (bf.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // 240 stands for single spacing when "\slmult1" follows: 150 percent gives "\sl360".
        word("sl", int(std::lround(bf.lineHeight() * 240.0 / 100.0)));
        word("slmult", 1);
        break;
    case QTextBlockFormat::FixedHeight:
        // A negative value means an exact height, a positive one a minimum: a fixed 20 pixels
        // gives "\sl-300".
        word("sl", -twips(bf.lineHeight()));
        word("slmult", 0);
        break;
    case QTextBlockFormat::MinimumHeight:
        word("sl", twips(bf.lineHeight()));
        word("slmult", 0);
        break;
    default:
        break;
    }
    // The word for the tab's kind must come before its "\tx"; a left tab has none.
    for (const QTextOption::Tab &tab : bf.tabPositions()) {
        if (tab.type == QTextOption::RightTab)
            word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            word("tqdec");
        word("tx", twips(tab.position));
    }

    for (qsizetype i = 0; i < text.size(); ++i) {
        const int index = formatOf[i];
        const CharState &target = states[index];
        // Strike-out closes before the other changes and opens after them, so that words belonging
        // to the unstruck text lie outside the struck passage.
        if (!(target == m_current)) {
            if (m_current.strike && !target.strike)
                closeStrike();
            changeTo(target);
            if (target.strike && !m_current.strike)
                openStrike();
        }
        const char16_t c = text[i].unicode();
        // This character stands for an inline object. Images and page number fields are written;
        // other objects are left out.
        if (c == QChar::ObjectReplacementCharacter) {
            if (formats[index].isImageFormat()) {
                writeImage(formats[index].toImageFormat());
            } else if (formats[index].boolProperty(kPageNumberFieldProperty)) {
                // Gives "{\field{\*\fldinst PAGE }{\fldrslt 1}}". The blank before PAGE and before
                // 1 ends the control word; 1 is the stored result until a word processor updates
                // the field.
                symbol("{");
                word("field");
                symbol("{");
                word("*");
                word("fldinst");
                m_out += " PAGE ";
                m_delimiter = false;
                symbol("}{");
                word("fldrslt");
                m_out += " 1";
                symbol("}}");
            }
            continue;
        }
        character(c, m_out, m_delimiter);
    }
    if (m_current.strike)
        closeStrike();
    word(endsCell ? "cell" : "par");
    if (!endsCell) {
        m_out += "\r\n";
        m_delimiter = false;
    }
}

// Paragraphs inside the cell end with "\par" and the last one with "\cell", so a cell yields
// exactly one cell mark.
void Writer::writeCell(const QTextTableCell &cell)
{
    std::vector<QTextBlock> blocks;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *frame = it.currentFrame()) {
            // A table inside a cell is written as its paragraphs.
            for (QTextBlock b = m_document->findBlock(frame->firstPosition());
                 b.isValid() && b.position() <= frame->lastPosition(); b = b.next())
                blocks.push_back(b);
        } else {
            blocks.push_back(it.currentBlock());
        }
    }
    // The mark is needed even without content, or the following cells of the row would move one
    // column to the left.
    if (blocks.empty()) {
        word("pard");
        word("intbl");
        word("cell");
        return;
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        writeBlock(blocks[i], true, i + 1 == blocks.size());
}

// Each row is written as a definition ("\trowd" up to the last "\cellx"), then its contents, then
// "\row". The number of "\cellx" and "\cell" words in a row must agree.
void Writer::writeTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<int> widths(columns, 0);
    int fixed = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        // The minimum of 1 matters because 0 marks a column without a set width. A percentage is
        // taken of the default text width: 50 percent gives 4819.
        if (length.type() == QTextLength::FixedLength)
            widths[c] = std::max(1, twips(length.rawValue()));
        else if (length.type() == QTextLength::PercentageLength)
            widths[c] = std::max(1, int(std::lround(length.rawValue() * kDefaultTextWidthTwips / 100.0)));
        if (widths[c] > 0)
            fixed += widths[c];
        else
            ++variable;
    }
    if (variable > 0) {
        // Columns without a width share what is left: with one of three fixed at 3000, the others
        // get (9638 - 3000) / 2 = 3319. The floor of 720, half an inch, also covers fixed columns
        // that use up the whole width.
        const int share = std::max(720, (kDefaultTextWidthTwips - fixed) / variable);
        for (int &w : widths) {
            if (w == 0)
                w = share;
        }
    }
    const int gap = twips(format.cellPadding());
    for (int r = 0; r < table->rows(); ++r) {
        word("trowd");
        word("trgaph", gap);
        const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignHCenter)
            word("trqc");
        else if ((alignment & Qt::AlignRight) && !(alignment & Qt::AlignLeft))
            word("trqr");
        std::vector<QTextTableCell> cells;
        int edge = 0;
        // Advances by the column span, so a horizontally merged cell is defined once.
        for (int c = 0; c < columns;) {
            const QTextTableCell cell = table->cellAt(r, c);
            const int span = std::max(1, cell.columnSpan());
            const QTextTableCellFormat cf = cell.format().toTableCellFormat();
            struct Side {
                const char *name;
                qreal width;
                QTextFrameFormat::BorderStyle style;
            };
            const Side sides[4]
                = {{"clbrdrt", cf.topBorder(), cf.topBorderStyle()}, {"clbrdrl", cf.leftBorder(), cf.leftBorderStyle()},
                    {"clbrdrb", cf.bottomBorder(), cf.bottomBorderStyle()},
                    {"clbrdrr", cf.rightBorder(), cf.rightBorderStyle()}};
            for (const Side &side : sides) {
                if (side.width > 0 && side.style != QTextFrameFormat::BorderStyle_None) {
                    word(side.name);
                    word("brdrs");
                    word("brdrw", std::max(1, twips(side.width)));
                }
            }
            if (cf.background().style() != Qt::NoBrush)
                word("clcbpat", colorIndex(cf.background().color()));
            // cellAt returns the same cell for all positions it covers. A starting row other than
            // r therefore means the cell began above and continues here.
            if (cell.row() != r)
                word("clvmrg");
            else if (cell.rowSpan() > 1)
                word("clvmgf");
            // "\cellx" gives the right edge, not the width: columns of 3000, 3319 and 3319 give
            // 3000, 6319 and 9638. With the first two merged, just 6319 and 9638 are written.
            for (int k = c; k < c + span && k < columns; ++k)
                edge += widths[k];
            word("cellx", edge);
            cells.push_back(cell);
            c += span;
        }
        m_out += "\r\n";
        m_delimiter = false;
        for (const QTextTableCell &cell : cells) {
            // A vertically continued cell still needs its own mark; its text was written in the
            // row where it starts.
            if (cell.row() != r) {
                word("pard");
                word("intbl");
                word("cell");
            } else {
                writeCell(cell);
            }
        }
        word("row");
        m_out += "\r\n";
        m_delimiter = false;
    }
}

// Frames that are not tables are flattened: their content is written in place, without the frame's
// own properties.
void Writer::writeFrame(const QTextFrame *frame)
{
    bool first = true;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child))
                writeTable(table);
            else
                writeFrame(child);
        } else {
            // A table at the start of a text always has an empty paragraph before it.
            const QTextBlock block = it.currentBlock();
            // An empty block has length 1, its paragraph separator. Skipping it keeps an extra
            // blank line from appearing above the table; an empty paragraph elsewhere is written.
            if (!(first && block.length() <= 1 && startsTable(it)))
                writeBlock(block, false, false);
        }
        first = false;
    }
}

// Writes one document and hands over its bytes, leaving the buffer empty for the next part.
QByteArray Writer::writePart(const QTextDocument &document)
{
    m_document = &document;
    m_out.clear();
    // A header or footer is a group of its own, and its formatting ends with it. Each part must
    // therefore state its font and size anew instead of relying on the part before.
    m_current = CharState();
    m_delimiter = false;
    m_out.reserve(document.characterCount() * 2 + 512);
    writeFrame(document.rootFrame());
    m_document = &m_body;
    return std::exchange(m_out, QByteArray());
}

// The preamble must be put together after all parts are written, since the font and colour tables
// are complete only then.
QByteArray Writer::write(const RtfPageSetup *page, const QTextDocument *header, const QTextDocument *footer)
{
    QByteArray parts;
    if (page) {
        const std::pair<const char *, int> words[] = {{"paperw", page->width}, {"paperh", page->height},
            {"margl", page->left}, {"margr", page->right}, {"margt", page->top}, {"margb", page->bottom}};
        for (const auto &[name, value] : words) {
            // Measures that are zero or negative are left out, and with none left "\sectd" is
            // omitted too.
            if (value > 0)
                parts += '\\' + QByteArray(name) + QByteArray::number(value);
        }
        if (!parts.isEmpty())
            parts += "\\sectd\r\n";
    }
    for (const auto &[name, part] : {std::pair {"header", header}, std::pair {"footer", footer}}) {
        if (part)
            parts += "{\\" + QByteArray(name) + "\r\n" + writePart(*part) + "}\r\n";
    }
    // The earlier parts are held in a separate buffer because writePart clears m_out.
    m_out = parts + writePart(m_body);

    QByteArray preamble = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        preamble += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
        QByteArray name;
        bool delimiter = false;
        for (QChar c : m_fonts[i]) {
            // A semicolon ends an entry of the font table, so it cannot be part of a name.
            if (c != u';')
                character(c.unicode(), name, delimiter);
        }
        preamble += name + ";}";
    }
    preamble += "}\r\n";
    if (!m_colors.isEmpty()) {
        // The lone semicolon is the empty entry 0, which "\cf0" and "\highlight0" refer to.
        preamble += "{\\colortbl ;";
        for (QRgb rgb : m_colors) {
            preamble += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                + QByteArray::number(qBlue(rgb)) + ';';
        }
        preamble += "}\r\n";
    }
    // Without it some word processors take the text for another program's dialect and turn runs of blanks
    // into special spacing characters.
    preamble += "{\\*\\generator Valtor;}\r\n";
    // Closes the group opened by "{\rtf1" at the start of the preamble.
    return preamble + m_out + '}';
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &document)
{
    return Writer(document).write();
}

// Header and footer may be null and are then omitted; a fresh Writer per call keeps font and
// colour numbers from carrying over.
QByteArray RtfWriter::write(
    const QTextDocument &document, const RtfPageSetup &page, const QTextDocument *header, const QTextDocument *footer)
{
    return Writer(document).write(&page, header, footer);
}
