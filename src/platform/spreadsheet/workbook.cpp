#include "workbook.h"

#include "platform/core/filereplacement.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace {

constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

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

    lxw_format *format(const CellFormat &f)
    {
        for (const auto &[known, made] : m_formats) {
            if (known == f)
                return made;
        }
        lxw_format *made = workbook_add_format(m_workbook);
        if (f.horizontal != HorizontalAlignment::General)
            format_set_align(made, alignment(f.horizontal));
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
        if (!f.numberFormat.isEmpty())
            format_set_num_format(made, f.numberFormat.toUtf8().constData());
        else if (f.builtInFormat > 0 && f.builtInFormat < 256)
            format_set_num_format_index(made, uint8_t(f.builtInFormat));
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

void Workbook::checkName(const QString &name, const std::vector<Sheet> &sheets, int except)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    const bool badCharacter = std::any_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    if (name.trimmed().isEmpty() || name.size() > 31 || badCharacter || name.startsWith(u'\'') || name.endsWith(u'\''))
        throw SpreadsheetError(QStringLiteral("Il nome di foglio \"%1\" non è valido.").arg(name));
    for (size_t i = 0; i < sheets.size(); ++i) {
        if (int(i) != except && sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            throw SpreadsheetError(QStringLiteral("Il foglio \"%1\" esiste già.").arg(name));
    }
}

int Workbook::addSheet(const QString &name)
{
    checkName(name, m_sheets, -1);
    m_sheets.push_back(Sheet {name, {}, {}, {}});
    return int(m_sheets.size()) - 1;
}

void Workbook::setSheetName(int sheet, const QString &name)
{
    checkName(name, m_sheets, sheet);
    sheetAt(sheet).name = name;
}

void Workbook::setColumnWidth(int sheet, int column, double pixels)
{
    sheetAt(sheet).widths[column] = pixels;
}

double Workbook::columnWidth(int sheet, int column) const
{
    const auto &widths = sheetAt(sheet).widths;
    const auto it = widths.find(column);
    return it == widths.end() ? 0 : it->second;
}

QString Workbook::sheetName(int sheet) const
{
    return sheetAt(sheet).name;
}

Workbook::Sheet &Workbook::sheetAt(int sheet)
{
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
    return sheetAt(sheet).cells[{row, column}];
}

const SpreadsheetCell *Workbook::findCell(int sheet, int row, int column) const
{
    const Sheet &s = sheetAt(sheet);
    const auto it = s.cells.find({row, column});
    return it == s.cells.end() ? nullptr : &it->second;
}

void Workbook::mergeCells(int sheet, const CellRange &range)
{
    if (range.lastRow < range.firstRow || range.lastColumn < range.firstColumn || range.firstRow < 0
        || range.firstColumn < 0 || range.lastRow >= maxRows || range.lastColumn >= maxColumns)
        throw SpreadsheetError(QStringLiteral("L'intervallo di celle da unire non è valido."));
    if (range.lastRow == range.firstRow && range.lastColumn == range.firstColumn)
        return;
    sheetAt(sheet).merges.append(range);
}

QList<CellRange> Workbook::mergedRanges(int sheet) const
{
    return sheetAt(sheet).merges;
}

void Workbook::saveXlsx(const QString &path) const
{
    FileReplacement replacement(path);
    lxw_workbook_options options {};
    options.constant_memory = LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(replacement.temporaryPath()).constData(), &options);
    if (!workbook)
        throw SpreadsheetError(cannotSave(path, QStringLiteral("memoria insufficiente")));
    try {
        FormatCache formats(workbook);
        for (const Sheet &sheet : m_sheets) {
            lxw_worksheet *worksheet = workbook_add_worksheet(workbook, sheet.name.toUtf8().constData());
            if (!worksheet)
                throw SpreadsheetError(cannotSave(path, QStringLiteral("foglio \"%1\" non valido").arg(sheet.name)));
            for (const auto &[column, pixels] : sheet.widths)
                check(worksheet_set_column_pixels(
                          worksheet, lxw_col_t(column), lxw_col_t(column), uint32_t(std::lround(pixels)), nullptr),
                    path);
            // The merge first: it blanks its range, then the cells take their own values and formats.
            for (const CellRange &r : sheet.merges)
                check(worksheet_merge_range(worksheet, lxw_row_t(r.firstRow), lxw_col_t(r.firstColumn),
                          lxw_row_t(r.lastRow), lxw_col_t(r.lastColumn), "", nullptr),
                    path);
            for (const auto &[position, c] : sheet.cells) {
                const auto row = lxw_row_t(position.first);
                const auto column = lxw_col_t(position.second);
                lxw_format *format = formats.format(c.format);
                if (!c.formula.isEmpty())
                    check(worksheet_write_formula_num(worksheet, row, column,
                              (QStringLiteral("=") + c.formula).toUtf8().constData(), format, c.value.toDouble()),
                        path);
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
        workbook_close(workbook);
        throw;
    }
    check(workbook_close(workbook), path);
    try {
        replacement.commit();
    } catch (const ValtorError &error) {
        throw SpreadsheetError(error.message());
    }
}
