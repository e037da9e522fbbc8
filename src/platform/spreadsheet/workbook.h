#pragma once

#include "platform/core/valtorerror.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <tuple>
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
    QVariant value; // text or number; null for a cell that only carries a format; a formula's computed result
    CellFormat format;
    QString formula; // in the file's own form ("ROUND(B2*C2,2)"), without "="; empty for a value
};

struct CellRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

// A workbook built in memory, cell by cell, and saved as an XLSX file. Rows and columns are 0-based.
class Workbook {
public:
    // Names must be unique, at most 31 characters, without []:*?/\; throws SpreadsheetError.
    int addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    QString sheetName(int sheet) const;
    void setSheetName(int sheet, const QString &name);
    // Column width in pixels; columns without one keep the default.
    void setColumnWidth(int sheet, int column, double pixels);
    double columnWidth(int sheet, int column) const; // 0: the default

    // The cell, created empty when it does not exist yet.
    SpreadsheetCell &cell(int sheet, int row, int column);
    // nullptr when the cell was never created.
    const SpreadsheetCell *findCell(int sheet, int row, int column) const;

    // Merges a range of more than one cell; its first cell shows the value.
    void mergeCells(int sheet, const CellRange &range);
    QList<CellRange> mergedRanges(int sheet) const;

    // Writes the file under a temporary name and moves it into place; throws SpreadsheetError.
    void saveXlsx(const QString &path) const;

private:
    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, SpreadsheetCell> cells;
        QList<CellRange> merges;
        std::map<int, double> widths;
    };
    static void checkName(const QString &name, const std::vector<Sheet> &sheets, int except);
    Sheet &sheetAt(int sheet);
    const Sheet &sheetAt(int sheet) const;

    std::vector<Sheet> m_sheets;
};
