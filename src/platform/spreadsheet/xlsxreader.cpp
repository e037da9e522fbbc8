/*
 * Loads an XLSX package into a Workbook: cells with values, formulas and formats, plus column
 * widths, row heights and merged ranges. The package's bytes stay in the workbook, and the parts
 * are parsed straight from them. Relationships lead from the workbook part to the others; shared
 * strings and styles are read before the sheets, because cells refer to both by index. Malformed
 * XML, a missing workbook part or a sheet beyond the limits ends the load with SpreadsheetError.
 * The formulas are recalculated once everything is in.
 */
#include "platform/archive/ziparchive.h"
#include "workbook.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <cmath>

namespace {

// Sheet entries carry their relationship id in this namespace; looking it up by namespace works
// whatever prefix the file binds to it.
const QString relationshipsNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString cannotRead(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile leggere il foglio di calcolo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

// missing is the answer for an absent attribute, and it differs by use: a bold element without val
// means bold, while an alignment without wrapText does not wrap. A present value other than 1 or
// true counts as false.
bool truthAttribute(const QXmlStreamAttributes &a, const QString &name, bool missing)
{
    if (!a.hasAttribute(name))
        return missing;
    const auto v = a.value(name);
    return v == u"1" || v == u"true";
}

// Eight digits carry the alpha first, which is dropped: FF1F4E79 becomes #1F4E79. A colour given
// in another way, such as by theme, has no rgb attribute and yields an invalid QColor.
QColor argb(const QXmlStreamAttributes &a)
{
    const QString rgb = a.value(QStringLiteral("rgb")).toString();
    if (rgb.size() == 8)
        return QColor(QStringLiteral("#") + rgb.mid(2));
    if (rgb.size() == 6)
        return QColor(QStringLiteral("#") + rgb);
    return {};
}

// No value stands for no line: an absent style, none and unknown names all end there.
std::optional<BorderStyle> borderStyle(const QString &style)
{
    static const QHash<QString, BorderStyle> styles {{"thin", BorderStyle::Thin}, {"medium", BorderStyle::Medium},
        {"dashed", BorderStyle::Dashed}, {"dotted", BorderStyle::Dotted}, {"thick", BorderStyle::Thick},
        {"double", BorderStyle::Double}, {"hair", BorderStyle::Hair}, {"mediumDashed", BorderStyle::MediumDashed},
        {"dashDot", BorderStyle::DashDot}, {"mediumDashDot", BorderStyle::MediumDashDot},
        {"dashDotDot", BorderStyle::DashDotDot}, {"mediumDashDotDot", BorderStyle::MediumDashDotDot},
        {"slantDashDot", BorderStyle::SlantDashDot}};
    const auto it = styles.find(style);
    if (it == styles.end())
        return std::nullopt;
    return *it;
}

// centerContinuous is shown as plain centring; absent or unknown values fall back to General.
HorizontalAlignment horizontal(const QString &value)
{
    static const QHash<QString, HorizontalAlignment> values {{"left", HorizontalAlignment::Left},
        {"center", HorizontalAlignment::Center}, {"centerContinuous", HorizontalAlignment::Center},
        {"right", HorizontalAlignment::Right}, {"fill", HorizontalAlignment::Fill},
        {"justify", HorizontalAlignment::Justify}, {"distributed", HorizontalAlignment::Distributed}};
    return values.value(value, HorizontalAlignment::General);
}

// A font of the styles part, held until the cell formats that refer to it by index are built. The
// defaults apply where the file leaves an element out.
struct Font {
    QString name;
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor colour;
};

struct Border {
    std::optional<BorderStyle> top, bottom, left, right;
};

} // namespace

// Reads the package of an XLSX file into a workbook.
class XlsxReader {
public:
    XlsxReader(const QString &path, Workbook &workbook)
        : m_path(path)
        , m_workbook(workbook)
    {
    }

    // The order matters: the package has to be complete before pointers into it are taken, and
    // strings and styles have to be in place before readWorkbook reaches the cells.
    void read()
    {
        try {
            // A workbook far larger than any appraiser's is refused before it fills the memory.
            const ZipLimits limiti {128LL * 1024 * 1024, 256LL * 1024 * 1024, 10000};
            m_workbook.m_package = readZipPackage(m_path, limiti);
        } catch (const ValtorError &error) {
            throw SpreadsheetError(error.message());
        }
        // The map points at the data inside m_package, so that vector must not change while the
        // reader is at work.
        for (const auto &[name, data] : m_workbook.m_package)
            m_members.insert(name, &data);
        const QString workbookPart = officeDocument();
        const QHash<QString, QString> targets = relationships(workbookPart);
        readSharedStrings(targets);
        readStyles(targets);
        readWorkbook(workbookPart, targets);
        if (m_workbook.sheetCount() == 0)
            fail(QStringLiteral("non contiene fogli"));
    }

private:
    [[noreturn]] void fail(const QString &reason) const { throw SpreadsheetError(cannotRead(m_path, reason)); }

    const QByteArray *member(const QString &name) const { return m_members.value(name, nullptr); }

    // Like member(), but a missing part ends the load, so the reference returned is valid.
    const QByteArray &required(const QString &name) const
    {
        const QByteArray *data = member(name);
        if (!data)
            fail(QStringLiteral("il file non è una cartella di lavoro XLSX (manca \"%1\")").arg(name));
        return *data;
    }

    // Called after each parsing loop: atEnd() also turns true on malformed XML, so without this
    // check a damaged part would pass for a short one.
    void checkXml(const QXmlStreamReader &xml, const QString &part) const
    {
        if (xml.hasError())
            fail(QStringLiteral("la parte \"%1\" è danneggiata (%2)").arg(part, xml.errorString()));
    }

    // Turns a relationship's target into a member name, which has no leading slash. From
    // xl/workbook.xml, worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml; a target with a
    // leading slash counts from the package root, and cleanPath resolves any dot-dot steps.
    static QString resolve(const QString &fromPart, const QString &target)
    {
        if (target.startsWith(u'/'))
            return target.mid(1);
        const qsizetype slash = fromPart.lastIndexOf(u'/');
        const QString folder = slash >= 0 ? fromPart.left(slash + 1) : QString();
        return QDir::cleanPath(folder + target);
    }

    // For xl/workbook.xml this gives xl/_rels/workbook.xml.rels; the empty name gives _rels/.rels,
    // the relationships of the package itself.
    static QString relationshipsPart(const QString &part)
    {
        const qsizetype slash = part.lastIndexOf(u'/');
        return (slash >= 0 ? part.left(slash + 1) : QString()) + QStringLiteral("_rels/") + part.mid(slash + 1)
            + QStringLiteral(".rels");
    }

    // Relationship id to target part, and type suffix ("/sharedStrings") to target part.
    QHash<QString, QString> relationships(const QString &part) const
    {
        // A part without a relationships member yields an empty map, and callers then use their
        // fallback or go without the part.
        QHash<QString, QString> targets;
        const QString relsPart = relationshipsPart(part);
        const QByteArray *data = member(relsPart);
        if (!data)
            return targets;
        QXmlStreamReader xml(*data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != u"Relationship")
                continue;
            const auto a = xml.attributes();
            // An external target is an address outside the package, not a member name.
            if (a.value(QStringLiteral("TargetMode")) == u"External")
                continue;
            const QString target = resolve(part, a.value(QStringLiteral("Target")).toString());
            targets.insert(a.value(QStringLiteral("Id")).toString(), target);
            // The second key is the type from its last slash on, so the lookup does not depend on
            // the namespace before it. Several parts of one type share that key and the last wins,
            // which is why sheets are looked up by id instead.
            const QString type = a.value(QStringLiteral("Type")).toString();
            targets.insert(type.mid(type.lastIndexOf(u'/')), target);
        }
        checkXml(xml, relsPart);
        return targets;
    }

    // Follows the package's own relationship to the main part and falls back to the customary
    // name. required() makes an archive that holds no workbook fail here, with a message that says
    // so.
    QString officeDocument() const
    {
        const QHash<QString, QString> root = relationships(QString());
        QString part = root.value(QStringLiteral("/officeDocument"));
        if (part.isEmpty())
            part = QStringLiteral("xl/workbook.xml");
        required(part);
        return part;
    }

    static QString textOf(QXmlStreamReader &xml)
    {
        // All <t> texts under the current element (runs of rich text too), up to its end.
        QString text;
        // depth counts the open elements, starting with the one the caller stands on.
        // readElementText and skipCurrentElement consume the end tag themselves, so the level just
        // added is taken back at once. Two runs with Ab and c give Abc; phonetic readings (rPh)
        // are left out.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == u"t") {
                    text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;
                } else if (xml.name() == u"rPh") {
                    xml.skipCurrentElement();
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        return text;
    }

    void readSharedStrings(const QHash<QString, QString> &targets)
    {
        const QString part = targets.value(QStringLiteral("/sharedStrings"));
        const QByteArray *data = part.isEmpty() ? nullptr : member(part);
        if (!data)
            return;
        QXmlStreamReader xml(*data);
        while (!xml.atEnd()) {
            xml.readNext();
            // Each entry is appended, even an empty one, because cells refer to strings by
            // position in this list.
            if (xml.isStartElement() && xml.name() == u"si")
                m_strings << textOf(xml);
        }
        checkXml(xml, part);
    }

    // Collects fonts, fills and borders in file order, so that their positions are the ids used by
    // the cell formats, then resolves those ids into complete CellFormat values in m_formats. One
    // pass is enough, since the styles part puts these lists ahead of cellXfs.
    void readStyles(const QHash<QString, QString> &targets)
    {
        const QString part = targets.value(QStringLiteral("/styles"));
        const QByteArray *data = part.isEmpty() ? nullptr : member(part);
        if (!data)
            return;
        QXmlStreamReader xml(*data);
        QHash<int, QString> codes;
        std::vector<Font> fonts;
        std::vector<QColor> fills;
        std::vector<Border> borders;
        QString list; // the list being read
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()
                && (xml.name() == u"fonts" || xml.name() == u"fills" || xml.name() == u"borders"
                    || xml.name() == u"cellXfs"))
                list.clear();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const auto a = xml.attributes();
            // cellStyleXfs and dxfs are noted only to keep their content out: they hold xf, font
            // and fill elements too, which would shift the positions if counted.
            if (name == u"fonts" || name == u"fills" || name == u"borders" || name == u"cellXfs"
                || name == u"cellStyleXfs" || name == u"dxfs") {
                list = name.toString();
            } else if (name == u"numFmt") {
                codes.insert(
                    a.value(QStringLiteral("numFmtId")).toInt(), a.value(QStringLiteral("formatCode")).toString());
            } else if (list == u"fonts" && name == u"font") {
                fonts.push_back({});
            } else if (list == u"fonts" && !fonts.empty()) {
                Font &f = fonts.back();
                if (name == u"b")
                    f.bold = truthAttribute(a, QStringLiteral("val"), true);
                else if (name == u"i")
                    f.italic = truthAttribute(a, QStringLiteral("val"), true);
                else if (name == u"strike")
                    f.strike = truthAttribute(a, QStringLiteral("val"), true);
                else if (name == u"u")
                    f.underline = a.value(QStringLiteral("val")) != u"none";
                else if (name == u"sz")
                    f.size = a.value(QStringLiteral("val")).toDouble();
                else if (name == u"name")
                    f.name = a.value(QStringLiteral("val")).toString();
                else if (name == u"color")
                    f.colour = argb(a);
            } else if (list == u"fills" && name == u"fill") {
                fills.push_back({});
            } else if (list == u"fills" && name == u"patternFill" && !fills.empty()) {
                // The pattern type comes before the colour it applies to, so it is remembered
                // until fgColor is reached. Without a solid pattern the fill keeps an invalid
                // colour, meaning no background.
                m_solidFill = a.value(QStringLiteral("patternType")) == u"solid";
            } else if (list == u"fills" && name == u"fgColor" && !fills.empty() && m_solidFill) {
                fills.back() = argb(a);
            } else if (list == u"borders" && name == u"border") {
                borders.push_back({});
            } else if (list == u"borders" && !borders.empty()
                && (name == u"left" || name == u"right" || name == u"top" || name == u"bottom" || name == u"start"
                    || name == u"end")) {
                // start and end are taken as left and right; diagonal lines match no branch and
                // are passed over.
                const auto style = borderStyle(a.value(QStringLiteral("style")).toString());
                Border &b = borders.back();
                if (name == u"left" || name == u"start")
                    b.left = style;
                else if (name == u"right" || name == u"end")
                    b.right = style;
                else if (name == u"top")
                    b.top = style;
                else
                    b.bottom = style;
            } else if (list == u"cellXfs" && name == u"xf") {
                CellFormat f;
                const int numFmt = a.value(QStringLiteral("numFmtId")).toInt();
                // Built-in formats have no code in the file, so their number is kept as well;
                // numberFormat is then empty.
                f.builtInFormat = numFmt;
                f.numberFormat = codes.value(numFmt);
                // A missing id reads as 0, the first font. An id past the end of the list leaves
                // the defaults of CellFormat, and fills and borders work the same way.
                const size_t font = a.value(QStringLiteral("fontId")).toUInt();
                if (font < fonts.size()) {
                    const Font &fo = fonts[font];
                    f.fontName = fo.name;
                    f.fontSize = fo.size > 0 ? fo.size : 11;
                    f.bold = fo.bold;
                    f.italic = fo.italic;
                    f.underline = fo.underline;
                    f.strikeOut = fo.strike;
                    f.fontColour = fo.colour;
                }
                const size_t fill = a.value(QStringLiteral("fillId")).toUInt();
                if (fill < fills.size())
                    f.background = fills[fill];
                const size_t border = a.value(QStringLiteral("borderId")).toUInt();
                if (border < borders.size()) {
                    f.top = borders[border].top;
                    f.bottom = borders[border].bottom;
                    f.left = borders[border].left;
                    f.right = borders[border].right;
                }
                m_formats.push_back(f);
            } else if (list == u"cellXfs" && name == u"alignment" && !m_formats.empty()) {
                // alignment is a child of xf, so the format it belongs to is the one added last.
                CellFormat &f = m_formats.back();
                f.horizontal = horizontal(a.value(QStringLiteral("horizontal")).toString());
                f.verticalCenter = a.value(QStringLiteral("vertical")) == u"center";
                f.wrap = truthAttribute(a, QStringLiteral("wrapText"), false);
            }
        }
        checkXml(xml, part);
    }

    // Gathers the sheet entries first and checks the XML before any sheet is added. Sheets then go
    // into the workbook in the order of the workbook part, which is that of the tabs.
    void readWorkbook(const QString &part, const QHash<QString, QString> &targets)
    {
        QXmlStreamReader xml(required(part));
        struct Entry {
            QString name;
            QString part;
        };
        std::vector<Entry> sheets;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                const auto a = xml.attributes();
                const QString id = a.value(relationshipsNamespace, QStringLiteral("id")).toString();
                sheets.push_back({a.value(QStringLiteral("name")).toString(), targets.value(id)});
            }
        }
        checkXml(xml, part);
        for (const Entry &e : sheets) {
            if (e.part.isEmpty() || !member(e.part))
                continue; // a chart sheet or a missing part: nothing to show
            const int sheet = m_workbook.addSheet(e.name);
            // The part name is kept so that saving can find the sheet's XML in the package. Sheets
            // are passed on by index, as adding one may move the others in memory.
            m_workbook.m_sheets[size_t(sheet)].part = e.part;
            readSheet(sheet, e.part);
        }
    }

    // A sheet beyond these bounds is refused before its cells take any memory: a valuation sheet holds a few
    // thousand cells, and a small package can declare millions.
    static constexpr qint64 maxCells = 1'000'000;
    static constexpr int maxRows = 100'000;
    static constexpr int maxColumns = 1'000;

    [[noreturn]] void tooLarge(const QString &sheetName) const
    {
        fail(QStringLiteral("il foglio \"%1\" supera i limiti ammessi (%2 celle, %3 righe, %4 colonne)")
                 .arg(sheetName, QLocale(QLocale::Italian).toString(maxCells),
                     QLocale(QLocale::Italian).toString(maxRows), QLocale(QLocale::Italian).toString(maxColumns)));
    }

    // The cell elements of a sheet's XML, counted on its bytes.
    static qint64 countCells(const QByteArray &data)
    {
        qint64 n = 0;
        // The character after the match tells a cell from col, cols and other names starting with
        // c. Elements with a namespace prefix are not found here; the count kept by readSheet
        // while parsing covers them.
        for (qsizetype at = data.indexOf("<c"); at >= 0; at = data.indexOf("<c", at + 2)) {
            const char next = at + 2 < data.size() ? data.at(at + 2) : '\0';
            if (next == ' ' || next == '>' || next == '/' || next == '\t' || next == '\r' || next == '\n')
                ++n;
        }
        return n;
    }

    // Reads one sheet in a single pass. Rows and cells may lack an address, so the next expected
    // position is carried along; readCell takes over at each cell and returns with the reader at
    // its end.
    void readSheet(int sheet, const QString &part)
    {
        Workbook::Sheet &s = m_workbook.m_sheets[size_t(sheet)];
        const QByteArray &data = required(part);
        if (countCells(data) > maxCells)
            tooLarge(s.name);
        qint64 cells = 0;
        QXmlStreamReader xml(data);
        struct Shared {
            QString formula;
            int row = 0;
            int column = 0;
        };
        // Shared formulas by their index, which is valid within one sheet only.
        QHash<QString, Shared> shared;
        int nextRow = 0;
        int nextColumn = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const auto a = xml.attributes();
            if (name == u"col") {
                // Columns count from 1 in the file and from 0 in widths. A missing min reads as 0
                // and stops the loop below at once, and max is capped so that a range over the
                // whole sheet does not fill the map.
                const int first = a.value(QStringLiteral("min")).toInt();
                const int last = std::min(a.value(QStringLiteral("max")).toInt(), 1024);
                if (a.hasAttribute(QStringLiteral("width"))) {
                    // Character widths to pixels, as the spreadsheet programs convert them.
                    const double pixels = std::trunc(a.value(QStringLiteral("width")).toDouble() * 7 + 0.5);
                    for (int c = first; c <= last && c >= 1; ++c)
                        s.widths[c - 1] = pixels;
                }
            } else if (name == u"row") {
                // nextRow ends up one past the current row, so the cells that follow take nextRow
                // - 1 as theirs.
                const int r = a.hasAttribute(QStringLiteral("r")) ? a.value(QStringLiteral("r")).toInt() - 1 : nextRow;
                nextRow = r + 1;
                nextColumn = 0;
                // A height not marked as custom is left out, as it was not set by hand.
                if (a.hasAttribute(QStringLiteral("ht")) && truthAttribute(a, QStringLiteral("customHeight"), false))
                    s.heights[r] = a.value(QStringLiteral("ht")).toDouble();
            } else if (name == u"c") {
                int row = nextRow - 1;
                int column = nextColumn;
                // On success the address replaces the expected position; an unreadable one ends
                // the load instead of putting the value in the wrong cell.
                if (a.hasAttribute(QStringLiteral("r"))
                    && !parseCellAddress(a.value(QStringLiteral("r")).toString(), row, column))
                    fail(QStringLiteral("la cella \"%1\" non è valida").arg(a.value(QStringLiteral("r")).toString()));
                if (row < 0)
                    row = 0;
                // Checked before the cell is stored. Positions are 0-based, so row number 100000
                // is the last one admitted.
                if (++cells > maxCells || row >= maxRows || column >= maxColumns)
                    tooLarge(s.name);
                nextColumn = column + 1;
                readCell(xml, a, s, row, column, shared);
            } else if (name == u"mergeCell") {
                // Only a range with two different ends is kept; a single cell or an unreadable
                // reference merges nothing.
                const QStringList ends = a.value(QStringLiteral("ref")).toString().split(u':');
                CellRange r;
                if (ends.size() == 2 && parseCellAddress(ends[0], r.firstRow, r.firstColumn)
                    && parseCellAddress(ends[1], r.lastRow, r.lastColumn)
                    && (r.firstRow != r.lastRow || r.firstColumn != r.lastColumn))
                    s.merges.append(r);
            }
        }
        checkXml(xml, part);
    }

    // A template because the map's value type is local to readSheet and cannot be named here.
    template <typename SharedMap>
    void readCell(QXmlStreamReader &xml, const QXmlStreamAttributes &a, Workbook::Sheet &s, int row, int column,
        SharedMap &shared)
    {
        const QString type = a.value(QStringLiteral("t")).toString();
        const size_t style = a.value(QStringLiteral("s")).toUInt();
        QString value;
        QString formula;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        QString arrayRange;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == u"c")
                break;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"v") {
                value = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == u"f") {
                const auto fa = xml.attributes();
                const QString si = fa.value(QStringLiteral("si")).toString();
                const bool isShared = fa.value(QStringLiteral("t")) == u"shared";
                // The range filled by an array formula; it is stored with the cell that carries
                // the formula.
                if (fa.value(QStringLiteral("t")) == u"array")
                    arrayRange = fa.value(QStringLiteral("ref")).toString().toUpper();
                formula = xml.readElementText().trimmed();
                if (formula.startsWith(u'='))
                    formula = formula.mid(1);
                // The first cell of a shared formula carries the text and the others only its
                // index, so the first has to come earlier in the file. A formula stored at C2 and
                // used at C5 is shifted by 3 rows and 0 columns.
                if (isShared && !formula.isEmpty())
                    shared.insert(si, {formula, row, column});
                else if (isShared) {
                    const auto it = shared.find(si);
                    if (it != shared.end())
                        formula = shiftFormula(it->formula, row - it->row, column - it->column);
                }
            } else if (xml.name() == u"is") {
                inlineText = textOf(xml);
                hasInline = true;
            }
        }
        SpreadsheetCell c;
        // An index outside the list leaves the default format.
        if (style < m_formats.size())
            c.format = m_formats[style];
        c.formula = formula;
        if (!formula.isEmpty())
            c.arrayRange = arrayRange.isEmpty() ? QString() : arrayRange;
        if (type == u"s") {
            const qsizetype index = value.toLongLong();
            // Without hasValue, a cell lacking its value element would read as index 0 and show
            // the first string. An index past the list leaves the cell empty.
            if (hasValue && index >= 0 && index < m_strings.size())
                c.value = m_strings[index];
        } else if (type == u"inlineStr") {
            if (hasInline)
                c.value = inlineText;
        } else if (type == u"str") {
            c.value = value;
        } else if (type == u"b") {
            c.value = value == u"1" || value == u"true";
        } else if (type == u"e") {
            c.error = value;
        } else if (type == u"d") {
            // An ISO date becomes the serial number the format uses for dates: days since 30
            // December 1899, with the time as a fraction. 2024-01-01T12:00:00Z gives 45292.5.
            const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
            if (when.isValid())
                c.value
                    = double(QDateTime(QDate(1899, 12, 30), QTime(0, 0), when.timeZone()).msecsTo(when)) / 86400000.0;
        } else if (hasValue) {
            bool ok = false;
            const double n = value.toDouble(&ok);
            if (ok)
                c.value = n;
        }
        // Stored even without content, so that a blank cell keeps its format. A repeated address
        // replaces the earlier cell.
        s.cells[{row, column}] = std::move(c);
    }

    QString m_path;
    Workbook &m_workbook;
    // Member name to its bytes inside m_workbook.m_package; not owned here.
    QHash<QString, const QByteArray *> m_members;
    QStringList m_strings;
    // The cell formats in file order, indexed by a cell's s attribute.
    std::vector<CellFormat> m_formats;
    bool m_solidFill = false;
};

// Returns a workbook only if the whole read succeeds; otherwise the exception leaves the caller's
// own workbook untouched. The reader is a temporary that is gone after its statement, so its
// pointers into the package do not outlive the read.
Workbook Workbook::loadXlsx(const QString &path)
{
    Workbook workbook;
    XlsxReader(path, workbook).read();
    // Marked only now, once the cells have been stored as read, and before recalculation can
    // change their values.
    for (Sheet &s : workbook.m_sheets)
        s.fromFile = true;
    workbook.recalculate();
    return workbook;
}
