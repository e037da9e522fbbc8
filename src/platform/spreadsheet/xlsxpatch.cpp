/*
 * Saves a workbook by patching the XLSX package it was read from, so that the XML it does not
 * rewrite keeps its bytes. Tags are scanned on raw bytes, which gives offsets for cutting rows and
 * cells out of a sheet's XML. XlsxPatcher copies the package, builds each sheet anew from
 * untouched ranges and freshly written cells, and drops the calculation chain. Only then does the
 * package go to a temporary file, which replaces the target.
 */
#include "platform/archive/ziparchive.h"
#include "platform/core/filereplacement.h"
#include "workbook.h"

#include <QDir>
#include <QRegularExpression>
#include <map>
#include <set>

namespace {

QString cannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile salvare il foglio di calcolo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

// One tag of an XML text, found by scanning: markup characters are ASCII, so UTF-8 bytes scan safely.
struct Tag {
    qsizetype start = 0;
    qsizetype end = 0; // past '>'
    QByteArray name; // local name
    QByteArray prefix; // "x:" or empty
    bool closing = false;
    bool selfClosing = false;
};

// Finds the first tag at or after from; false when there is none or the text ends inside a
// construct. Callers walk the XML by passing tag.end as the next from, and read attributes from
// the tag's bytes with attribute().
bool nextTag(const QByteArray &xml, qsizetype from, Tag &tag)
{
    qsizetype p = xml.indexOf('<', from);
    while (p >= 0) {
        // Comments, CDATA sections and processing instructions may hold angle brackets that are no
        // tags, so each is jumped over whole.
        if (xml.mid(p, 4) == "<!--") {
            const qsizetype e = xml.indexOf("-->", p + 4);
            if (e < 0)
                return false;
            p = xml.indexOf('<', e + 3);
            continue;
        }
        if (xml.mid(p, 9) == "<![CDATA[") {
            const qsizetype e = xml.indexOf("]]>", p + 9);
            if (e < 0)
                return false;
            p = xml.indexOf('<', e + 3);
            continue;
        }
        if (xml.mid(p, 2) == "<?") {
            const qsizetype e = xml.indexOf("?>", p + 2);
            if (e < 0)
                return false;
            p = xml.indexOf('<', e + 2);
            continue;
        }
        break;
    }
    if (p < 0)
        return false;
    tag = {};
    tag.start = p;
    qsizetype i = p + 1;
    if (i < xml.size() && xml[i] == '/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < xml.size() && xml[i] != ' ' && xml[i] != '\t' && xml[i] != '\r' && xml[i] != '\n' && xml[i] != '/'
        && xml[i] != '>')
        ++i;
    const QByteArray qualified = xml.mid(nameStart, i - nameStart);
    const qsizetype colon = qualified.indexOf(':');
    tag.name = colon >= 0 ? qualified.mid(colon + 1) : qualified;
    tag.prefix = colon >= 0 ? qualified.left(colon + 1) : QByteArray();
    // A closing bracket inside a quoted value does not end the tag; the value ends only at the
    // quote character that opened it.
    char quote = 0;
    for (; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tag.selfClosing = xml[i - 1] == '/';
            tag.end = i + 1;
            return true;
        }
    }
    return false;
}

// Returns the raw bytes between the quotes, entities undecoded. A missing attribute and an empty
// one both come back empty.
QByteArray attribute(const QByteArray &openTag, const QByteArray &name)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    qsizetype at = 0;
    while ((at = openTag.indexOf(name, at)) >= 0) {
        const qsizetype after = at + name.size();
        // A match counts only after white space and before an equals sign. Looking for s in
        // spans="1:3" s="5", the first letter of spans fails on the p after it, its last on the n
        // before it, and the separate s gives 5.
        const bool starts = at > 0 && isSpace(openTag[at - 1]);
        at = after;
        if (!starts)
            continue;
        qsizetype i = after;
        while (i < openTag.size() && isSpace(openTag[i]))
            ++i;
        if (i >= openTag.size() || openTag[i] != '=')
            continue;
        ++i;
        while (i < openTag.size() && isSpace(openTag[i]))
            ++i;
        if (i >= openTag.size() || (openTag[i] != '"' && openTag[i] != '\''))
            continue;
        const char quote = openTag[i];
        const qsizetype close = openTag.indexOf(quote, i + 1);
        if (close < 0)
            return {};
        return openTag.mid(i + 1, close - i - 1);
    }
    return {};
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// One cell element of the file as a byte range, with its 0-based position. The offsets hold only
// for the XML they were found in.
struct CellSpan {
    int row = 0;
    int column = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray openTag;
};

// One row element with its cells in file order. The opening tag is kept so that a changed row
// retains its attributes, such as the height.
struct RowSpan {
    int row = 0;
    qsizetype start = 0;
    qsizetype end = 0;
    bool selfClosing = false;
    QByteArray openTag;
    std::vector<CellSpan> cells;
};

} // namespace

// Writes a workbook read from a file back into the file's own package.
class XlsxPatcher {
public:
    XlsxPatcher(const Workbook &workbook, const QString &path)
        : m_workbook(workbook)
        , m_path(path)
    {
    }

    // Works on a copy of the package, so a later save starts again from the bytes as read. A
    // damaged sheet throws in patchSheet, before the replacement of the target has begun.
    void write()
    {
        std::vector<std::pair<QString, QByteArray>> members = m_workbook.m_package;
        for (const Workbook::Sheet &sheet : m_workbook.m_sheets) {
            for (auto &[name, data] : members) {
                if (name == sheet.part)
                    data = patchSheet(sheet, data);
            }
        }
        dropCalculationChain(members);
        try {
            FileReplacement replacement(m_path);
            {
                // The inner block ends the writer's life before the replacement is committed, so
                // the archive is finished when it takes the target's place.
                ZipWriter writer(replacement.temporaryPath());
                for (const auto &[name, data] : members)
                    writer.addData(name, data);
                writer.commit();
            }
            replacement.commit();
        } catch (const ValtorError &error) {
            throw SpreadsheetError(cannotSave(m_path, error.message()));
        }
    }

private:
    // The chain of calculation lists the formula cells; it is rebuilt by the reader's program when missing.
    static void dropCalculationChain(std::vector<std::pair<QString, QByteArray>> &members)
    {
        std::erase_if(members, [](const auto &m) { return m.first.endsWith(QStringLiteral("calcChain.xml")); });
        // With the part gone, the relationship and content type naming it must go too, or the
        // package would refer to a missing member. Excluding the closing bracket keeps each match
        // inside one element.
        static const QRegularExpression relationship(QStringLiteral("<Relationship\\b[^>]*calcChain[^>]*/>"));
        static const QRegularExpression override(QStringLiteral("<Override\\b[^>]*calcChain[^>]*/>"));
        for (auto &[name, data] : members) {
            if (name.endsWith(QStringLiteral(".rels")) || name == u"[Content_Types].xml") {
                QString text = QString::fromUtf8(data);
                const qsizetype before = text.size();
                text.remove(name.endsWith(QStringLiteral(".rels")) ? relationship : override);
                if (text.size() != before)
                    data = text.toUtf8();
            }
        }
    }

    // The format is not compared: a rewritten cell takes its style index from the file's own tag.
    static bool sameContent(const SpreadsheetCell &a, const SpreadsheetCell &b)
    {
        return a.formula == b.formula && a.value == b.value && a.error == b.error;
    }

    // Builds one cell element. prefix is that of the sheet's own tags, style the file's style
    // index or empty, and keptFormula, when given, stands in for the formula element built from
    // the text. An error outranks the value. Row 2, column 1 is addressed as B3.
    QByteArray cellXml(const QByteArray &prefix, int row, int column, const SpreadsheetCell &c, const QByteArray &style,
        const QByteArray &keptFormula) const
    {
        const QByteArray ref = (columnName(column) + QString::number(row + 1)).toLatin1();
        QByteArray type;
        QByteArray body;
        if (!c.formula.isEmpty())
            body
                = keptFormula.isEmpty() ? "<" + prefix + "f>" + escaped(c.formula) + "</" + prefix + "f>" : keptFormula;
        auto valueElement = [&](const QByteArray &text) { return "<" + prefix + "v>" + text + "</" + prefix + "v>"; };
        if (!c.error.isEmpty()) {
            type = "e";
            body += valueElement(escaped(c.error));
        } else if (c.value.typeId() == QMetaType::Bool) {
            type = "b";
            body += valueElement(c.value.toBool() ? "1" : "0");
        } else if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Int
            || c.value.typeId() == QMetaType::LongLong) {
            // Numbers need no type attribute, as that is the format's default. Seventeen
            // significant digits bring the same double back on reading: 0.1 is written as
            // 0.10000000000000001.
            body += valueElement(QByteArray::number(c.value.toDouble(), 'g', 17));
        } else if (!c.value.isNull() && !c.value.toString().isEmpty()) {
            // Typed text goes inline in the cell, so the shared string table needs no change. Text
            // computed by a formula is a cached result and takes the type str.
            if (c.formula.isEmpty()) {
                type = "inlineStr";
                body += "<" + prefix + "is><" + prefix + "t xml:space=\"preserve\">" + escaped(c.value.toString())
                    + "</" + prefix + "t></" + prefix + "is>";
            } else {
                type = "str";
                body += valueElement(escaped(c.value.toString()));
            }
        }
        QByteArray out = "<" + prefix + "c r=\"" + ref + "\"";
        if (!style.isEmpty())
            out += " s=\"" + style + "\"";
        if (!type.isEmpty())
            out += " t=\"" + type + "\"";
        if (body.isEmpty())
            return out + "/>";
        return out + ">" + body + "</" + prefix + "c>";
    }

    // The formula element of a cell kept as the file has it when it is an array formula left unchanged.
    static QByteArray arrayFormula(const QByteArray &xml, const CellSpan &span)
    {
        // Empty for a cell without a formula and for ordinary or shared formulas, which cellXml
        // writes from their text. An array formula keeps its element because the attributes hold
        // the range it fills.
        Tag tag;
        qsizetype at = span.start;
        while (nextTag(xml, at, tag) && tag.start < span.end) {
            if (!tag.closing && tag.name == "f") {
                const QByteArray open = xml.mid(tag.start, tag.end - tag.start);
                if (attribute(open, "t") != "array")
                    return {};
                if (tag.selfClosing)
                    return open;
                Tag close;
                qsizetype p = tag.end;
                while (nextTag(xml, p, close) && !(close.closing && close.name == "f"))
                    p = close.end;
                return xml.mid(tag.start, close.end - tag.start);
            }
            at = tag.end;
        }
        return {};
    }

    // Rebuilds sheetData in three steps: record the byte ranges of its rows and cells, collect the
    // cells to write, then merge both. The dimension is updated last, since it may change length
    // and the recorded offsets refer to the XML as it came in.
    QByteArray patchSheet(const Workbook::Sheet &sheet, const QByteArray &xml) const
    {
        // Where sheetData is and what rows and cells it holds.
        Tag tag;
        qsizetype at = 0;
        Tag sheetData;
        bool found = false;
        while (nextTag(xml, at, tag)) {
            at = tag.end;
            if (!tag.closing && tag.name == "sheetData") {
                sheetData = tag;
                found = true;
                break;
            }
        }
        if (!found)
            throw SpreadsheetError(
                cannotSave(m_path, QStringLiteral("il foglio \"%1\" è danneggiato").arg(sheet.name)));
        const QByteArray prefix = sheetData.prefix;
        std::vector<RowSpan> rows;
        qsizetype dataEnd = sheetData.end; // start of </sheetData>, or past the self-closing tag
        if (!sheetData.selfClosing) {
            int nextRow = 0;
            while (nextTag(xml, at, tag)) {
                at = tag.end;
                if (tag.closing && tag.name == "sheetData") {
                    dataEnd = tag.start;
                    break;
                }
                if (tag.closing || tag.name != "row")
                    continue;
                RowSpan r;
                r.start = tag.start;
                r.openTag = xml.mid(tag.start, tag.end - tag.start);
                const QByteArray number = attribute(r.openTag, "r");
                // The row number may be left out, and the row then follows the one before: after r
                // 5, stored as 4, comes 5.
                r.row = number.isEmpty() ? nextRow : number.toInt() - 1;
                nextRow = r.row + 1;
                r.selfClosing = tag.selfClosing;
                if (r.selfClosing) {
                    r.end = tag.end;
                    rows.push_back(std::move(r));
                    continue;
                }
                int nextColumn = 0;
                while (nextTag(xml, at, tag)) {
                    at = tag.end;
                    if (tag.closing && tag.name == "row") {
                        r.end = tag.end;
                        break;
                    }
                    if (tag.closing || tag.name != "c")
                        continue;
                    CellSpan c;
                    c.start = tag.start;
                    c.openTag = xml.mid(tag.start, tag.end - tag.start);
                    // A cell without an address stands right of the previous one. Its row is taken
                    // from the enclosing element in either case.
                    int row = r.row;
                    int column = nextColumn;
                    const QByteArray ref = attribute(c.openTag, "r");
                    if (!ref.isEmpty())
                        parseCellAddress(QString::fromLatin1(ref), row, column);
                    c.row = r.row;
                    c.column = column;
                    nextColumn = column + 1;
                    if (tag.selfClosing) {
                        c.end = tag.end;
                    } else {
                        while (nextTag(xml, at, tag)) {
                            at = tag.end;
                            if (tag.closing && tag.name == "c")
                                break;
                        }
                        c.end = at;
                    }
                    r.cells.push_back(std::move(c));
                }
                rows.push_back(std::move(r));
            }
        }

        // The cells to write: every formula (its result may have changed) and whatever differs from the file.
        std::map<std::pair<int, int>, const SpreadsheetCell *> changes; // nullptr: remove the cell
        for (const auto &[position, c] : sheet.cells) {
            const SpreadsheetCell *was = sheet.fileCell(position);
            // Writing the formulas again also turns shared ones into separate ones, so that none
            // depends on a first cell that may have been edited.
            if (!c.formula.isEmpty() || !was || !sameContent(c, *was))
                changes[position] = &c;
        }
        for (const auto &[position, was] : sheet.replaced) {
            if (was && !sheet.cells.count(position))
                changes[position] = nullptr;
        }

        // The pointers reach into rows, which must not change from here on.
        std::map<std::pair<int, int>, const CellSpan *> existing;
        std::set<int> existingRows;
        for (const RowSpan &r : rows) {
            existingRows.insert(r.row);
            for (const CellSpan &c : r.cells)
                existing[{c.row, c.column}] = &c;
        }

        // An empty result leaves the cell out: it was removed, or it is blank and has no style. A
        // blank cell with a style index stays as an empty element, so its borders and fill remain.
        auto writeCell = [&](int row, int column, const SpreadsheetCell *c) -> QByteArray {
            if (!c)
                return {};
            const auto it = existing.find({row, column});
            QByteArray style;
            QByteArray kept;
            if (it != existing.end()) {
                style = attribute(it->second->openTag, "s");
                // The file's array element is reused only while the formula text is the same; an
                // edited one is written as a plain formula.
                const SpreadsheetCell *was = sheet.fileCell({row, column});
                if (was && was->formula == c->formula)
                    kept = arrayFormula(xml, *it->second);
            }
            if (c->value.isNull() && c->formula.isEmpty() && c->error.isEmpty() && style.isEmpty())
                return {};
            return cellXml(prefix, row, column, *c, style, kept);
        };

        // Rows in order, the new ones among the existing ones.
        std::map<int, std::vector<std::pair<int, const SpreadsheetCell *>>> byRow;
        for (const auto &[position, c] : changes)
            byRow[position.first].push_back({position.second, c});

        QByteArray body;
        size_t ri = 0;
        // Adds a row the file lacks, unless its cells all come out empty.
        auto newRow = [&](int row) {
            QByteArray cells;
            for (const auto &[column, c] : byRow[row])
                cells += writeCell(row, column, c);
            if (!cells.isEmpty())
                body
                    += "<" + prefix + "row r=\"" + QByteArray::number(row + 1) + "\">" + cells + "</" + prefix + "row>";
        };
        // pending walks the changed rows in step with the file's rows. With rows 1 and 5 in the
        // file and changes in 3 and 5, row 3 is added before 5, then 5 is patched in place.
        auto pending = byRow.begin();
        for (; ri < rows.size(); ++ri) {
            const RowSpan &r = rows[ri];
            while (pending != byRow.end() && pending->first < r.row) {
                // A changed row that the file has is written when its own element comes up, so
                // rows out of order are not doubled.
                if (!existingRows.count(pending->first))
                    newRow(pending->first);
                ++pending;
            }
            const auto changed = byRow.find(r.row);
            if (changed == byRow.end()) {
                body += xml.mid(r.start, r.end - r.start);
                continue;
            }
            if (pending != byRow.end() && pending->first == r.row)
                ++pending;
            QByteArray content;
            const auto &list = changed->second;
            size_t li = 0;
            for (const CellSpan &c : r.cells) {
                // The same merge on columns: with A and C in the file and a change in B, B goes in
                // before C. Changed cells the file has wait for their own place.
                while (li < list.size() && list[li].first < c.column) {
                    if (!existing.count({r.row, list[li].first}))
                        content += writeCell(r.row, list[li].first, list[li].second);
                    ++li;
                }
                const auto mine
                    = std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.first == c.column; });
                if (mine != list.end()) {
                    content += writeCell(r.row, c.column, mine->second);
                    if (li < list.size() && list[li].first == c.column)
                        ++li;
                } else {
                    content += xml.mid(c.start, c.end - c.start);
                }
            }
            for (; li < list.size(); ++li) {
                if (!existing.count({r.row, list[li].first}))
                    content += writeCell(r.row, list[li].first, list[li].second);
            }
            QByteArray open = r.openTag;
            // To take cells, the self-closing tag becomes an opening one: slash and bracket are
            // cut, then blanks, and a bracket is added.
            if (r.selfClosing) {
                open.chop(2);
                while (open.endsWith(' '))
                    open.chop(1);
                open += ">";
            }
            body += open + content + "</" + prefix + "row>";
        }
        for (; pending != byRow.end(); ++pending) {
            if (!existingRows.count(pending->first))
                newRow(pending->first);
        }

        QByteArray out;
        // A self-closing sheetData is replaced by a pair of tags around the new rows; otherwise
        // the existing tags stay and only the content between them changes.
        if (sheetData.selfClosing) {
            out = xml.left(sheetData.start) + "<" + prefix + "sheetData>" + body + "</" + prefix + "sheetData>"
                + xml.mid(sheetData.end);
        } else {
            out = xml.left(sheetData.end) + body + xml.mid(dataEnd);
        }
        return updateDimension(out, sheet);
    }

    // Rewrites the used range declared ahead of sheetData. A sheet without cells keeps the old
    // one, and a sheet that declares none gets none.
    QByteArray updateDimension(const QByteArray &xml, const Workbook::Sheet &sheet) const
    {
        if (sheet.cells.empty())
            return xml;
        int lastColumn = 0;
        int firstColumn = 16383;
        for (const auto &[position, c] : sheet.cells) {
            lastColumn = std::max(lastColumn, position.second);
            firstColumn = std::min(firstColumn, position.second);
        }
        // Cells are ordered by row first, so the first and last entries give the rows, while the
        // columns need the pass above. Cells B3 and D10 alone give B3:D10.
        const int firstRow = sheet.cells.begin()->first.first;
        const int lastRow = sheet.cells.rbegin()->first.first;
        const QByteArray ref = (columnName(firstColumn) + QString::number(firstRow + 1) + u':' + columnName(lastColumn)
            + QString::number(lastRow + 1))
                                   .toLatin1();
        Tag tag;
        qsizetype at = 0;
        while (nextTag(xml, at, tag)) {
            at = tag.end;
            if (tag.name == "sheetData")
                break;
            if (!tag.closing && tag.name == "dimension") {
                return xml.left(tag.start) + "<" + tag.prefix + "dimension ref=\"" + ref + "\"/>" + xml.mid(tag.end);
            }
        }
        return xml;
    }

    const Workbook &m_workbook;
    QString m_path;
};

// Relies on m_package and the sheets' part names, which loadXlsx fills.
void Workbook::patchPackage(const QString &path) const
{
    XlsxPatcher(*this, path).write();
}
