#pragma once

#include "formula.h"
#include "platform/core/valtorerror.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

// A failure of the spreadsheet layer, with a text the user can read.
class SpreadsheetError : public ValtorError {
public:
    explicit SpreadsheetError(const QString &message)
        : ValtorError(message)
    {
    }
};

enum class HorizontalAlignment { General, Left, Center, Right, Fill, Justify, Distributed };

// The border styles of the Office Open XML spreadsheet format, in its order.
enum class BorderStyle {
    None,
    Thin,
    Medium,
    Dashed,
    Dotted,
    Thick,
    Double,
    Hair,
    MediumDashed,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    SlantDashDot
};

struct CellFormat {
    HorizontalAlignment horizontal = HorizontalAlignment::General;
    bool verticalCenter = false;
    bool wrap = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    double fontSize = 11;
    QString fontName; // empty: the workbook's default
    QColor fontColour; // invalid: automatic
    QColor background; // invalid: no fill
    // A number format code; when empty, the built-in format of that number (0 is General).
    QString numberFormat;
    int builtInFormat = 0;
    // Unset sides keep no border of their own.
    std::optional<BorderStyle> top;
    std::optional<BorderStyle> bottom;
    std::optional<BorderStyle> left;
    std::optional<BorderStyle> right;

    bool operator==(const CellFormat &) const = default;
    void setAllBorders(BorderStyle style) { top = bottom = left = right = style; }
};

struct SpreadsheetCell {
    QVariant value; // text, number or truth value; null for a cell that only carries a format; a formula's result
    CellFormat format;
    QString formula; // in the file's own form ("ROUND(B2*C2,2)"), without "="; empty for a value
    QString error; // the error code a formula gave ("#DIV/0!"); empty otherwise
    // For an array formula, the range it fills ("B9", "C2:C4"), its first cell holding the formula.
    QString arrayRange;
};

struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// A workbook in memory, built cell by cell or read from an XLSX file, with its formulas computed by
// recalculate(). Rows and columns are 0-based. A workbook read from a file is saved by writing the changed
// cells and the formulas' results into the file's own package, so that everything else in it is kept.
class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(Workbook &&) noexcept;
    Workbook &operator=(Workbook &&) noexcept;

    // Reads an XLSX file; throws SpreadsheetError with an Italian text for a missing or damaged file.
    static Workbook loadXlsx(const QString &path);
    bool isFromFile() const { return !m_package.empty(); }

    // Names must be unique, at most 31 characters, without []:*?/\; throws SpreadsheetError.
    int addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    int sheetNamed(const QString &name) const; // without regard to case; -1 when there is none
    void setSheetName(int sheet, const QString &name);
    // Column width in pixels; columns without one keep the default.
    void setColumnWidth(int sheet, int column, double pixels);
    double columnWidth(int sheet, int column) const; // 0: the default
    // Row height in points; rows without one keep the default.
    void setRowHeight(int sheet, int row, double points);
    double rowHeight(int sheet, int row) const; // 0: the default
    // The used extent: one past the last row and column holding a cell.
    int rowCount(int sheet) const;
    int columnCount(int sheet) const;

    // The cell, created empty when it does not exist yet.
    SpreadsheetCell &cell(int sheet, int row, int column);
    // nullptr when the cell was never created.
    const SpreadsheetCell *findCell(int sheet, int row, int column) const;

    // Merges a range of more than one cell; its first cell shows the value.
    void mergeCells(int sheet, const CellRange &range);
    QList<CellRange> mergedRanges(int sheet) const;

    // The value as formulas see it; Empty for a missing cell or a position outside the workbook.
    CellValue value(int sheet, int row, int column) const;
    // The value as a number: 0 for texts, errors, empty cells and positions outside the workbook.
    double numericValue(int sheet, int row, int column) const;
    // What the cell shows: its value in its number format.
    QString displayText(int sheet, int row, int column) const;
    // What the user edits: "=" and the formula in its Italian form, or the value written the Italian way.
    QString inputText(int sheet, int row, int column) const;
    // What the user typed: a formula after "=" (Italian names and ";" accepted), a number written the Italian
    // way, or a text; empty clears the value and keeps the format. Call recalculate() afterwards.
    void setInput(int sheet, int row, int column, const QString &typed);
    // A number into the cell, keeping its format.
    void setNumber(int sheet, int row, int column, double number);
    // Computes every formula; a formula that refers to itself gives "#VALUE!".
    void recalculate();
    // A formula in the file's form computed over the cells as they stand (formulas give their last result);
    // false when it cannot be read.
    bool evaluate(int sheet, const QString &formula, CellValue &result) const;

    // Copies a sheet of another workbook (values, formulas and their results, formats, merges, widths and
    // heights) as a new last sheet of this one; returns its position. The formulas' references to sheets of
    // the other workbook take the names given (lower-case source name to new name).
    int copySheet(const Workbook &from, int sheet, const QString &name, const QHash<QString, QString> &renamed = {});

    // Writes the file under a temporary name and moves it into place; throws SpreadsheetError.
    void saveXlsx(const QString &path) const;

    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, SpreadsheetCell> cells;
        QList<CellRange> merges;
        std::map<int, double> widths;
        std::map<int, double> heights;
        QString part; // the sheet's member in the file's package
        // For a sheet read from a file, the file's version of each cell changed since (nullopt: the file had
        // none), kept at its first change: save writes back what differs, and every formula's result.
        std::map<std::pair<int, int>, std::optional<SpreadsheetCell>> replaced;
        bool fromFile = false;

        // The cell to change, created when missing; its file's version is kept first.
        SpreadsheetCell &edit(const std::pair<int, int> &position);
        // The cell as the file gave it; nullptr when the file held none or the sheet is not from a file.
        const SpreadsheetCell *fileCell(const std::pair<int, int> &position) const;
    };

private:
    friend class XlsxReader;
    friend class XlsxPatcher;
    static void checkName(const QString &name, const std::vector<Sheet> &sheets, int except);
    Sheet &sheetAt(int sheet);
    const Sheet &sheetAt(int sheet) const;
    void writeNew(const QString &path) const;
    void patchPackage(const QString &path) const;
    const Formula &parsed(const QString &formula) const;

    std::vector<Sheet> m_sheets;
    std::vector<std::pair<QString, QByteArray>> m_package; // the file's members, for a workbook read from one
    mutable QHash<QString, std::shared_ptr<Formula>> m_formulas;
};
