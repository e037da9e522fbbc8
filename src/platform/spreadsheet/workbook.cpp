/*
 * Keeps the sheets of a workbook in memory, turns typed text into cell contents and back, computes
 * formulas and writes xlsx files. The cells of a sheet lie in a map ordered by row and then
 * column, and changes go through Sheet::edit, which for a sheet read from a file also keeps the
 * cell as the file had it. Formulas are parsed once per text and cached until a sheet is added or
 * renamed. Typing a formula only stores it; its result appears after recalculate(), which computes
 * each formula on demand as others read it. Saving then writes the formulas with the results
 * stored in their cells.
 */
#include "workbook.h"

#include "numberformat.h"
#include "platform/core/filereplacement.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <set>
#include <xlsxwriter.h>

namespace {

// The grid limits of the xlsx format. Rows and columns count from 0 here, so the last valid ones
// are 1048575 and 16383.
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// The library takes colours as 0xRRGGBB, so the alpha byte is masked off.
lxw_color_t rgb(const QColor &colour)
{
    return lxw_color_t(colour.rgb() & 0xFFFFFF);
}

uint8_t alignment(HorizontalAlignment horizontal)
{
    switch (horizontal) {
    case HorizontalAlignment::General:
        return LXW_ALIGN_NONE;
    case HorizontalAlignment::Left:
        return LXW_ALIGN_LEFT;
    case HorizontalAlignment::Center:
        return LXW_ALIGN_CENTER;
    case HorizontalAlignment::Right:
        return LXW_ALIGN_RIGHT;
    case HorizontalAlignment::Fill:
        return LXW_ALIGN_FILL;
    case HorizontalAlignment::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HorizontalAlignment::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    return LXW_ALIGN_NONE;
}

// One library format per distinct cell format, made when first used.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook *workbook)
        : m_workbook(workbook)
    {
    }

    // Formats are compared one by one, so the cost grows with the number of distinct formats, not
    // of cells. The returned pointer belongs to the library's workbook and dies when that is
    // closed.
    lxw_format *format(const CellFormat &f)
    {
        for (const auto &[known, made] : m_formats) {
            if (known == f)
                return made;
        }
        lxw_format *made = workbook_add_format(m_workbook);
        if (f.horizontal != HorizontalAlignment::General)
            format_set_align(made, alignment(f.horizontal));
        // The library keeps horizontal and vertical alignment apart, so this second call does not
        // undo the first.
        if (f.verticalCenter)
            format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        if (f.wrap)
            format_set_text_wrap(made);
        if (f.bold)
            format_set_bold(made);
        if (f.italic)
            format_set_italic(made);
        if (f.underline)
            format_set_underline(made, LXW_UNDERLINE_SINGLE);
        if (f.strikeOut)
            format_set_font_strikeout(made);
        format_set_font_size(made, f.fontSize);
        if (!f.fontName.isEmpty())
            format_set_font_name(made, f.fontName.toUtf8().constData());
        if (f.fontColour.isValid())
            format_set_font_color(made, rgb(f.fontColour));
        if (f.background.isValid()) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, rgb(f.background));
        }
        // A written format code wins over a built-in number. The library takes the number as one
        // byte, so larger ones are left out instead of wrapping round to another format.
        if (!f.numberFormat.isEmpty())
            format_set_num_format(made, f.numberFormat.toUtf8().constData());
        else if (f.builtInFormat > 0 && f.builtInFormat < 256)
            format_set_num_format_index(made, uint8_t(f.builtInFormat));
        // The enum value is handed over as the library's border number, so the numbering of
        // BorderStyle must stay equal to the library's.
        if (f.top)
            format_set_top(made, uint8_t(*f.top));
        if (f.bottom)
            format_set_bottom(made, uint8_t(*f.bottom));
        if (f.left)
            format_set_left(made, uint8_t(*f.left));
        if (f.right)
            format_set_right(made, uint8_t(*f.right));
        m_formats.emplace_back(f, made);
        return made;
    }

private:
    lxw_workbook *m_workbook;
    std::vector<std::pair<CellFormat, lxw_format *>> m_formats;
};

QString cannotSave(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile salvare il foglio di calcolo \"%1\": %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

void check(lxw_error error, const QString &path)
{
    if (error != LXW_NO_ERROR)
        throw SpreadsheetError(cannotSave(path, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

Workbook::Workbook() = default;
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook &&) noexcept = default;
Workbook &Workbook::operator=(Workbook &&) noexcept = default;

// The index in except is the sheet being renamed, which may keep its own name or change only its
// case; -1 compares with all sheets.
void Workbook::checkName(const QString &name, const std::vector<Sheet> &sheets, int except)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    const bool badCharacter = std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    // A name may have at most 31 characters. An apostrophe at either end is refused because
    // references put sheet names between apostrophes.
    if (name.trimmed().isEmpty() || name.size() > 31 || badCharacter || name.startsWith(u'\'') || name.endsWith(u'\''))
        throw SpreadsheetError(QStringLiteral("Il nome di foglio \"%1\" non è valido.").arg(name));
    for (size_t i = 0; i < sheets.size(); ++i) {
        // "Dati" and "DATI" count as the same name, since sheetNamed() also ignores case and could
        // reach only the first.
        if (int(i) != except && sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            throw SpreadsheetError(QStringLiteral("Il foglio \"%1\" esiste già.").arg(name));
    }
}

int Workbook::addSheet(const QString &name)
{
    // The check comes before any change, so a refused name leaves the workbook as it was.
    checkName(name, m_sheets, -1);
    Sheet added;
    added.name = name;
    m_sheets.push_back(std::move(added));
    // Cached formulas were built with a lookup of sheet names, and a new sheet can change its
    // answer.
    m_formulas.clear();
    return int(m_sheets.size()) - 1;
}

void Workbook::setSheetName(int sheet, const QString &name)
{
    checkName(name, m_sheets, sheet);
    sheetAt(sheet).name = name;
    m_formulas.clear();
}

void Workbook::setColumnWidth(int sheet, int column, double pixels)
{
    sheetAt(sheet).widths[column] = pixels;
}

double Workbook::columnWidth(int sheet, int column) const
{
    const auto &widths = sheetAt(sheet).widths;
    const auto it = widths.find(column);
    // 0 stands for a width that was never set; printing replaces it with a default.
    return it == widths.end() ? 0 : it->second;
}

void Workbook::setRowHeight(int sheet, int row, double points)
{
    sheetAt(sheet).heights[row] = points;
}

double Workbook::rowHeight(int sheet, int row) const
{
    const auto &heights = sheetAt(sheet).heights;
    const auto it = heights.find(row);
    return it == heights.end() ? 0 : it->second;
}

int Workbook::rowCount(int sheet) const
{
    const Sheet &s = sheetAt(sheet);
    // The keys are ordered by row first, so the last one holds the highest row. A cell that exists
    // without content counts too.
    return s.cells.empty() ? 0 : s.cells.rbegin()->first.first + 1;
}

int Workbook::columnCount(int sheet) const
{
    int columns = 0;
    // The highest column may be in any row, so unlike the row count this reads all the cells.
    for (const auto &[position, c] : sheetAt(sheet).cells)
        columns = std::max(columns, position.second + 1);
    return columns;
}

QString Workbook::sheetName(int sheet) const
{
    return sheetAt(sheet).name;
}

Workbook::Sheet &Workbook::sheetAt(int sheet)
{
    // The const overload does the range check for both. Casting the const away is allowed because
    // this object is not const here.
    return const_cast<Sheet &>(std::as_const(*this).sheetAt(sheet));
}

const Workbook::Sheet &Workbook::sheetAt(int sheet) const
{
    if (sheet < 0 || sheet >= sheetCount())
        throw SpreadsheetError(QStringLiteral("Il foglio %1 non esiste.").arg(sheet + 1));
    return m_sheets[size_t(sheet)];
}

SpreadsheetCell &Workbook::cell(int sheet, int row, int column)
{
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        throw SpreadsheetError(
            QStringLiteral("La cella (riga %1, colonna %2) è fuori dal foglio.").arg(row + 1).arg(column + 1));
    // Creates the cell when it is missing and treats the access as a change, so code that only
    // reads should use findCell().
    return sheetAt(sheet).edit({row, column});
}

SpreadsheetCell &Workbook::Sheet::edit(const std::pair<int, int> &position)
{
    const auto it = cells.find(position);
    // Only the first change to a position is recorded, so later ones cannot overwrite the file's
    // state. An empty optional records that the file had no cell there.
    if (fromFile && !replaced.count(position))
        replaced.emplace(position, it == cells.end() ? std::nullopt : std::optional<SpreadsheetCell>(it->second));
    return it == cells.end() ? cells[position] : it->second;
}

// The cell as the file holds it, whatever was done since: the kept copy if the position was
// changed, nothing if it was added later, and the current cell if it was never touched. A sheet
// that is not from a file has no such cells.
const SpreadsheetCell *Workbook::Sheet::fileCell(const std::pair<int, int> &position) const
{
    const auto kept = replaced.find(position);
    if (kept != replaced.end())
        return kept->second ? &*kept->second : nullptr;
    if (!fromFile)
        return nullptr;
    const auto it = cells.find(position);
    return it == cells.end() ? nullptr : &it->second;
}

const SpreadsheetCell *Workbook::findCell(int sheet, int row, int column) const
{
    const Sheet &s = sheetAt(sheet);
    const auto it = s.cells.find({row, column});
    // Null means there is no cell at this position; a wrong sheet index throws instead.
    return it == s.cells.end() ? nullptr : &it->second;
}

void Workbook::mergeCells(int sheet, const CellRange &range)
{
    if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn || range.firstRow < 0
        || range.firstColumn < 0 || range.lastRow >= maxRows || range.lastColumn >= maxColumns)
        throw SpreadsheetError(QStringLiteral("L'intervallo di celle da unire non è valido."));
    // A single cell needs no merge, and the xlsx library refuses one.
    if (range.lastRow == range.firstRow && range.lastColumn == range.firstColumn)
        return;
    sheetAt(sheet).merges.append(range);
}

QList<CellRange> Workbook::mergedRanges(int sheet) const
{
    return sheetAt(sheet).merges;
}

namespace {

CellValue valueOf(const SpreadsheetCell &c)
{
    // The error is looked at before the value, so code that gives a cell new content must clear
    // the error or the old one keeps showing.
    if (!c.error.isEmpty())
        return CellValue::error(c.error);
    switch (c.value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float:
        return CellValue::fromNumber(c.value.toDouble());
    case QMetaType::Bool:
        return CellValue::fromBoolean(c.value.toBool());
    default:
        break;
    }
    if (c.value.isNull())
        return {};
    const QString text = c.value.toString();
    // A formula whose result is "" holds an empty text, which is not an empty cell.
    return text.isEmpty() && c.formula.isEmpty() ? CellValue {} : CellValue::fromText(text);
}

bool isPercentFormat(const CellFormat &f)
{
    // 9 and 10 are the built-in "0%" and "0.00%". They count only when the cell has no format code
    // of its own.
    return f.numberFormat.isEmpty() ? (f.builtInFormat == 9 || f.builtInFormat == 10) : f.numberFormat.contains(u'%');
}

QString italianNumber(double n)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as
    // "0,3".
    QString text = QString::number(n, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

// A number as the user writes it: "1.234,5", "7,5", or "7.5"; a trailing "%" divides by 100.
std::optional<double> readTypedNumber(QString text)
{
    text = text.trimmed();
    double scale = 1;
    if (text.endsWith(u'%')) {
        scale = 0.01;
        text.chop(1);
        text = text.trimmed();
    }
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The Italian reading comes first, so "12.345" is 12345 and not 12.345. Only a text it
    // refuses, such as "7.5", is read with a decimal point.
    double n = QLocale(QLocale::Italian).toDouble(text, &ok);
    if (!ok)
        n = QLocale::c().toDouble(text, &ok);
    // Words such as "nan" or "inf" can be read as numbers; they are turned down here and so stay
    // text in the cell.
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return n * scale;
}

} // namespace

CellValue Workbook::value(int sheet, int row, int column) const
{
    // A wrong sheet gives an empty value instead of the exception of findCell(), which lets
    // formulas ask for any index.
    if (sheet < 0 || sheet >= sheetCount())
        return {};
    const SpreadsheetCell *c = findCell(sheet, row, column);
    return c ? valueOf(*c) : CellValue {};
}

double Workbook::numericValue(int sheet, int row, int column) const
{
    const CellValue v = value(sheet, row, column);
    // Empty cells, texts, booleans and errors all count as 0.
    return v.kind == CellValue::Kind::Number ? v.number : 0;
}

QString Workbook::displayText(int sheet, int row, int column) const
{
    const SpreadsheetCell *c = sheet >= 0 && sheet < sheetCount() ? findCell(sheet, row, column) : nullptr;
    if (!c)
        return {};
    const CellValue v = valueOf(*c);
    switch (v.kind) {
    case CellValue::Kind::Number:
        return formatNumber(v.number, c->format.numberFormat, c->format.builtInFormat);
    case CellValue::Kind::Boolean:
        return v.number != 0 ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    case CellValue::Kind::Text:
    case CellValue::Kind::Error:
        return v.text;
    case CellValue::Kind::Empty:
        break;
    }
    return {};
}

// Gives a text that setInput() can read back, which displayText() does not: a number keeps its
// digits beyond the cell's format, and a formula appears in its local form with "=".
QString Workbook::inputText(int sheet, int row, int column) const
{
    const SpreadsheetCell *c = findCell(sheet, row, column);
    if (!c)
        return {};
    if (!c->formula.isEmpty())
        return u'=' + formulaToLocal(c->formula);
    const CellValue v = valueOf(*c);
    switch (v.kind) {
    case CellValue::Kind::Number:
        // 0.075 in a percent cell becomes "7,5%", and typing that again divides by 100 back to
        // 0.075.
        return isPercentFormat(c->format) ? italianNumber(v.number * 100) + u'%' : italianNumber(v.number);
    case CellValue::Kind::Boolean:
        return v.number != 0 ? QStringLiteral("VERO") : QStringLiteral("FALSO");
    default:
        return v.text;
    }
}

void Workbook::setInput(int sheet, int row, int column, const QString &typed)
{
    SpreadsheetCell &c = cell(sheet, row, column);
    // The old content goes completely, and the format stays. A leftover error would hide the new
    // value, and a leftover array range would make the next formula fill other cells.
    c.error.clear();
    c.formula.clear();
    c.arrayRange.clear();
    const QString text = typed.trimmed();
    // A lone "=" is not a formula and ends up as text.
    if (text.startsWith(u'=') && text.size() > 1) {
        c.formula = formulaFromLocal(text.mid(1).trimmed());
        c.value = QVariant();
        c.error = QStringLiteral("#VALUE!"); // until recalculate() computes it
    } else if (const std::optional<double> n = readTypedNumber(text)) {
        c.value = *n;
    } else {
        // The text is stored with its blanks as typed; the trimmed copy serves only to recognise
        // formulas and numbers. Empty input leaves an empty cell that still has its format.
        c.value = typed.isEmpty() ? QVariant() : QVariant(typed);
    }
}

void Workbook::setNumber(int sheet, int row, int column, double number)
{
    SpreadsheetCell &c = cell(sheet, row, column);
    c.error.clear();
    c.formula.clear();
    c.arrayRange.clear();
    c.value = number;
}

int Workbook::sheetNamed(const QString &name) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (m_sheets[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // -1 means that no sheet has this name.
    return -1;
}

// One parsed formula serves all cells with the same text, on whichever sheet; the sheet is
// therefore given at evaluation. The reference is valid until the cache is cleared. It survives
// further insertions because the cache holds pointers, which matters when evaluating one formula
// causes others to be parsed.
const Formula &Workbook::parsed(const QString &formula) const
{
    auto it = m_formulas.find(formula);
    if (it == m_formulas.end()) {
        auto made = std::make_shared<Formula>(formula, [this](const QString &name) { return sheetNamed(name); });
        it = m_formulas.insert(formula, std::move(made));
    }
    return **it;
}

namespace {

// The workbook's cells for its formulas: a formula is computed the first time it is read.
class RecalculationCells : public Formula::Cells {
public:
    using Computer = std::function<void(int, int, int)>;
    RecalculationCells(std::vector<Workbook::Sheet> &sheets, std::vector<int> rows, std::vector<int> columns)
        : m_sheets(sheets)
        , m_rows(std::move(rows))
        , m_columns(std::move(columns))
    {
    }
    // Set by recalculate() after construction, and needed before the first value is read.
    Computer compute;
    std::map<std::tuple<int, int, int>, int> state; // 1 computing, 2 done
    std::function<int(const QString &)> sheets;
    // The cells an array formula fills, with the cell holding it.
    std::map<std::tuple<int, int, int>, std::tuple<int, int, int>> arrayAnchor;

    CellValue value(int sheet, int row, int column) override
    {
        if (sheet < 0 || sheet >= int(m_sheets.size()))
            return CellValue::error(QStringLiteral("#REF!"));
        auto &cells = m_sheets[size_t(sheet)].cells;
        const auto it = cells.find({row, column});
        if (it == cells.end())
            return {};
        auto key = std::make_tuple(sheet, row, column);
        // A cell without a formula may still be filled by an array formula. Its value is then
        // current only once the cell holding that formula is computed, so the key moves there.
        if (it->second.formula.isEmpty()) {
            const auto anchor = arrayAnchor.find(key);
            if (anchor == arrayAnchor.end())
                return valueOf(it->second);
            key = anchor->second;
        }
        // A key seen for the first time is inserted with 0, which means not computed yet.
        const int s = state[key];
        // Reached when a formula depends on itself, directly or through others, as with A1 reading
        // B1 and B1 reading A1. The error ends the circle.
        if (s == 1)
            return CellValue::error(QStringLiteral("#VALUE!"));
        if (s == 0)
            compute(std::get<0>(key), std::get<1>(key), std::get<2>(key));
        // The iterator is still good after the computation, because inserting into the map does
        // not move its elements, and now leads to the new result.
        return valueOf(it->second);
    }
    int sheetNamed(const QString &name) const override { return sheets ? sheets(name) : -1; }
    int rowCount(int sheet) const override
    {
        return sheet >= 0 && sheet < int(m_rows.size()) ? m_rows[size_t(sheet)] : 0;
    }
    int columnCount(int sheet) const override
    {
        return sheet >= 0 && sheet < int(m_columns.size()) ? m_columns[size_t(sheet)] : 0;
    }

private:
    std::vector<Workbook::Sheet> &m_sheets;
    std::vector<int> m_rows;
    std::vector<int> m_columns;
};

} // namespace

namespace {

// The cells with the values they hold, for a formula computed once.
class StoredCells : public Formula::Cells {
public:
    explicit StoredCells(const Workbook &workbook)
        : m_workbook(workbook)
    {
    }
    // Reads the results as they are and computes nothing, so they are as current as the last
    // recalculate().
    CellValue value(int sheet, int row, int column) override { return m_workbook.value(sheet, row, column); }
    int sheetNamed(const QString &name) const override { return m_workbook.sheetNamed(name); }
    int rowCount(int sheet) const override { return m_workbook.rowCount(sheet); }
    int columnCount(int sheet) const override { return m_workbook.columnCount(sheet); }

private:
    const Workbook &m_workbook;
};

} // namespace

// Computes a formula that belongs to no cell and stores nothing in the sheets. False means that it
// could not be parsed, and result is then left as it was.
bool Workbook::evaluate(int sheet, const QString &formula, CellValue &result) const
{
    const Formula &f = parsed(formula);
    if (!f.isValid())
        return false;
    StoredCells cells(*this);
    result = f.evaluate(sheet, cells);
    return true;
}

namespace {

// A formula's result into its cell; a cell that keeps its value is left untouched.
void storeResult(Workbook::Sheet &sheet, const std::pair<int, int> &position, const CellValue &v)
{
    QVariant value;
    QString error;
    switch (v.kind) {
    case CellValue::Kind::Number:
        value = v.number;
        break;
    case CellValue::Kind::Boolean:
        value = v.number != 0;
        break;
    case CellValue::Kind::Text:
        value = v.text;
        break;
    case CellValue::Kind::Error:
        error = v.text;
        break;
    case CellValue::Kind::Empty:
        // A formula whose result is an empty cell shows 0, as in spreadsheets.
        value = 0.0;
        break;
    }
    const auto it = sheet.cells.find(position);
    // Going through edit() would record the cell as changed from the file, so an equal result
    // stops here. The types are compared as well, because QVariant may find a boolean equal to a
    // number, and TRUE replacing 1 is a change.
    if (it != sheet.cells.end() && it->second.error == error && it->second.value.typeId() == value.typeId()
        && it->second.value == value)
        return;
    SpreadsheetCell &c = sheet.edit(position);
    c.value = std::move(value);
    c.error = std::move(error);
}

// The range an array formula fills: its own cell when the range is not written right.
bool arrayRangeOf(const SpreadsheetCell &c, int row, int column, CellRange &range)
{
    // The range is filled in on every path, so callers can use it whatever is returned. The result
    // tells whether the cell holds an array formula at all.
    range = {row, column, row, column};
    if (c.arrayRange.isEmpty())
        return false;
    const QStringList corners = c.arrayRange.split(u':');
    int r1 = 0;
    int c1 = 0;
    int r2 = 0;
    int c2 = 0;
    // The range must start at the cell itself and cover at most a million cells; otherwise the
    // formula stays an array formula over its own cell. The product is taken in 64 bits, since
    // 1048576 rows by 16384 columns overflow an int. An address without a colon is both first and
    // last corner.
    if (!parseCellAddress(corners.first(), r1, c1) || !parseCellAddress(corners.last(), r2, c2) || r1 != row
        || c1 != column || r2 < r1 || c2 < c1 || qint64(r2 - r1 + 1) * (c2 - c1 + 1) > 1000000)
        return true;
    range = {r1, c1, r2, c2};
    return true;
}

} // namespace

void Workbook::recalculate()
{
    // The sizes are counted once, because columnCount() walks through every cell and formulas may
    // ask for it often.
    std::vector<int> rows;
    std::vector<int> columns;
    for (int i = 0; i < sheetCount(); ++i) {
        rows.push_back(rowCount(i));
        columns.push_back(columnCount(i));
    }
    RecalculationCells cells(m_sheets, std::move(rows), std::move(columns));
    cells.sheets = [this](const QString &name) { return sheetNamed(name); };
    // All array ranges are noted before anything is computed, since a formula may read a filled
    // cell before the turn of the formula that fills it.
    for (int sheet = 0; sheet < sheetCount(); ++sheet) {
        for (const auto &[position, c] : m_sheets[size_t(sheet)].cells) {
            CellRange range;
            if (c.formula.isEmpty() || !arrayRangeOf(c, position.first, position.second, range))
                continue;
            for (int row = range.firstRow; row <= range.lastRow; ++row) {
                for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
                    if (row != position.first || column != position.second)
                        cells.arrayAnchor[{sheet, row, column}] = {sheet, position.first, position.second};
                }
            }
        }
    }
    int depth = 0;
    // Computes one cell and stores its result. Reading other cells during the evaluation comes
    // back here through RecalculationCells::value(), so the calls nest as deep as the chain of
    // formulas. The lambda refers to local variables and must not outlive this function.
    cells.compute = [&](int sheet, int row, int column) {
        const auto key = std::make_tuple(sheet, row, column);
        SpreadsheetCell &c = m_sheets[size_t(sheet)].cells[{row, column}];
        // Marked before the evaluation, so that a circular reference meets state 1 and does not
        // recurse forever.
        cells.state[key] = 1;
        const Formula &formula = parsed(c.formula);
        // A function this program does not compute keeps the result the file was saved with, whatever
        // surrounds it.
        if (formula.usesUnknownFunction()) {
            const SpreadsheetCell *saved = m_sheets[size_t(sheet)].fileCell({row, column});
            // The saved result is good only for the formula it was computed from, so an edited
            // formula does not get it back.
            if (saved && saved->formula == c.formula && (!saved->value.isNull() || !saved->error.isEmpty())) {
                // For a cell that was never changed, the saved cell is this very one and there is
                // nothing to copy.
                if (saved != &c) {
                    c.value = saved->value;
                    c.error = saved->error;
                }
                cells.state[key] = 2;
                return;
            }
        }
        CellRange range;
        const bool array = arrayRangeOf(c, row, column, range);
        const int height = range.lastRow - range.firstRow + 1;
        const int width = range.lastColumn - range.firstColumn + 1;
        // A chain of formulas deeper than this is cut, not allowed to exhaust the stack.
        std::vector<CellValue> values;
        // The limit counts nested computations, not formulas in all. Past it the whole range gets
        // "#NUM!", so values still has an entry for each cell and the code below needs no special
        // case.
        if (++depth > 3000)
            values.assign(size_t(height) * size_t(width), CellValue::error(QStringLiteral("#NUM!")));
        else if (array)
            values = formula.evaluateArray(sheet, cells, height, width);
        else
            values = {formula.evaluate(sheet, cells)};
        --depth;
        // A name this program does not know (a defined name) keeps the result the file was saved with.
        const CellValue &v = values.front();
        // The kept result must be a real one. A formula just typed has no value and carries an
        // error, so it does show "#NAME?".
        if (v.isError() && v.text == u"#NAME?" && c.error.isEmpty() && !c.value.isNull()) {
            cells.state[key] = 2;
            return;
        }
        Sheet &target = m_sheets[size_t(sheet)];
        storeResult(target, {row, column}, v);
        // The values lie row by row: in a range three columns wide, row 1 and column 2 have index
        // 1 * 3 + 2 = 5. The first cell is already stored above and is skipped.
        for (int r = 0; array && r < height; ++r) {
            for (int k = 0; k < width; ++k) {
                if (r || k)
                    storeResult(target, {range.firstRow + r, range.firstColumn + k},
                        values[size_t(r) * size_t(width) + size_t(k)]);
            }
        }
        cells.state[key] = 2;
    };
    // Formulas already computed because another one read them are skipped by their state. Results
    // may add cells to the map during this loop, which does not invalidate its iterators.
    for (int sheet = 0; sheet < sheetCount(); ++sheet) {
        for (auto &[position, c] : m_sheets[size_t(sheet)].cells) {
            if (!c.formula.isEmpty() && cells.state[std::make_tuple(sheet, position.first, position.second)] == 0)
                cells.compute(sheet, position.first, position.second);
        }
    }
}

int Workbook::copySheet(const Workbook &from, int sheet, const QString &name, const QHash<QString, QString> &renamed)
{
    const Sheet &source = from.sheetAt(sheet);
    const int added = addSheet(name);
    Sheet &target = m_sheets[size_t(added)];
    // The results come along with the formulas and stay as they were until the next recalculation.
    // What the source sheet keeps about its file is not copied, so these count as new cells.
    target.cells = source.cells;
    if (!renamed.isEmpty()) {
        for (auto &[position, c] : target.cells) {
            // Formulas that name a sheet listed in renamed are rewritten, so copies of several
            // sheets can refer to each other and not to the old names.
            if (!c.formula.isEmpty())
                c.formula = renameSheetsInFormula(c.formula, renamed);
        }
    }
    target.merges = source.merges;
    target.widths = source.widths;
    target.heights = source.heights;
    return added;
}

void Workbook::saveXlsx(const QString &path) const
{
    if (isFromFile())
        patchPackage(path);
    else
        writeNew(path);
}

// Builds the file from the sheets alone: sizes and merges first, then the cells. Any failure is
// thrown as SpreadsheetError, and the target is replaced only after the library has closed the new
// file without error.
void Workbook::writeNew(const QString &path) const
{
    FileReplacement replacement(path);
    lxw_workbook_options options {};
    // In constant memory mode the library needs the rows in order and cannot return to earlier
    // ones. Merges are written before the cells here, so that mode must stay off.
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(replacement.temporaryPath()).constData(), &options);
    if (!workbook)
        throw SpreadsheetError(cannotSave(path, QStringLiteral("memoria insufficiente")));
    try {
        // One cache serves all sheets, as the library's formats belong to the workbook and not to
        // a sheet.
        FormatCache formats(workbook);
        for (const Sheet &sheet : m_sheets) {
            lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
            if (!worksheet)
                throw SpreadsheetError(cannotSave(path, QStringLiteral("foglio \"%1\" non valido").arg(sheet.name)));
            for (const auto &[row, points] : sheet.heights)
                check(worksheet_set_row(worksheet, lxw_row_t(row), points, nullptr), path);
            for (const auto &[column, pixels] : sheet.widths)
                check(worksheet_set_column_pixels(
                          worksheet, lxw_col_t(column), lxw_col_t(column), uint32_t(std::lround(pixels)), nullptr),
                    path);
            // The merge first: it blanks its range, then the cells take their own values and formats.
            for (const CellRange &r : sheet.merges)
                check(worksheet_merge_range(worksheet, lxw_row_t(r.firstRow), lxw_col_t(r.firstColumn),
                          lxw_row_t(r.lastRow), lxw_col_t(r.lastColumn), "", nullptr),
                    path);
            // The cells array formulas fill are written with them.
            std::set<std::pair<int, int>> filled;
            // A first pass collects the positions covered by array formulas, without the cells
            // that hold them, so the second can pass over them.
            for (const auto &[position, c] : sheet.cells) {
                CellRange range;
                if (!c.formula.isEmpty() && arrayRangeOf(c, position.first, position.second, range)) {
                    for (int r = range.firstRow; r <= range.lastRow; ++r)
                        for (int k = range.firstColumn; k <= range.lastColumn; ++k)
                            if (r != position.first || k != position.second)
                                filled.insert({r, k});
                }
            }
            for (const auto &[position, c] : sheet.cells) {
                const auto row = lxw_row_t(position.first);
                const auto column = lxw_col_t(position.second);
                lxw_format *format = formats.format(c.format);
                // Formulas are stored without the "=" that the library expects in front.
                const QByteArray formula = (QStringLiteral("=") + c.formula).toUtf8();
                CellRange range;
                if (filled.count(position))
                    continue;
                // The formula cases come before the plain values because a formula cell also has a
                // value, its last result. That result is written beside the formula for programs
                // that open the file without computing it.
                if (!c.formula.isEmpty() && arrayRangeOf(c, position.first, position.second, range))
                    check(worksheet_write_array_formula_num(worksheet, row, column, lxw_row_t(range.lastRow),
                              lxw_col_t(range.lastColumn), ("{" + formula + "}").constData(), format,
                              c.value.typeId() == QMetaType::Double ? c.value.toDouble() : 0.0),
                        path);
                else if (!c.formula.isEmpty() && c.value.typeId() == QMetaType::QString)
                    check(worksheet_write_formula_str(worksheet, row, column, formula.constData(), format,
                              c.value.toString().toUtf8().constData()),
                        path);
                else if (!c.formula.isEmpty())
                    check(worksheet_write_formula_num(
                              worksheet, row, column, formula.constData(), format, c.value.toDouble()),
                        path);
                else if (c.value.typeId() == QMetaType::Bool)
                    check(worksheet_write_boolean(worksheet, row, column, c.value.toBool(), format), path);
                else if (c.value.typeId() == QMetaType::Double || c.value.typeId() == QMetaType::Int
                    || c.value.typeId() == QMetaType::LongLong)
                    check(worksheet_write_number(worksheet, row, column, c.value.toDouble(), format), path);
                else if (!c.value.isNull() && !c.value.toString().isEmpty())
                    check(
                        worksheet_write_string(worksheet, row, column, c.value.toString().toUtf8().constData(), format),
                        path);
                else
                    check(worksheet_write_blank(worksheet, row, column, format), path);
            }
        }
    } catch (...) {
        // Closing also frees the library's workbook, so it is needed on this path too. Its own
        // error is ignored in favour of the one being thrown.
        workbook_close(workbook);
        throw;
    }
    // The library writes the file only when it is closed, so a full disk or a refused path shows
    // up here and not in the calls above.
    check(workbook_close(workbook), path);
    try {
        replacement.commit();
    } catch (const ValtorError &error) {
        // Turned into the error type that the rest of the class throws, with the message
        // unchanged.
        throw SpreadsheetError(error.message());
    }
}
