#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The value of a cell or of a formula: a number, a text, a truth value, an error code ("#DIV/0!") or nothing.
struct CellValue {
    enum class Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text; // the text, or the error code

    static CellValue fromNumber(double n) { return {Kind::Number, n, {}}; }
    static CellValue fromText(const QString &t) { return {Kind::Text, 0, t}; }
    static CellValue fromBoolean(bool b) { return {Kind::Boolean, b ? 1.0 : 0.0, {}}; }
    static CellValue error(const QString &code) { return {Kind::Error, 0, code}; }
    bool isError() const { return kind == Kind::Error; }
};

// A parsed formula in the file's own form (English function names, "," between arguments, "." in numbers).
// Evaluation asks the workbook for cells, so that it decides how a referenced formula is computed. Sheet
// names resolve to positions when the formula is parsed.
class Formula {
public:
    struct Reference {
        int sheet = -1; // -1: the formula's own sheet
        int lastSheet = -1; // a range of sheets ("Dati:Calcolo!B2") ends at this one; -1: one sheet
        int firstRow = 0;
        int firstColumn = 0;
        int lastRow = 0;
        int lastColumn = 0;
    };
    // The cells a formula reads: their values, computed when they are formulas, and each sheet's used extent
    // (ranges are read only within it).
    class Cells {
    public:
        virtual ~Cells() = default;
        virtual CellValue value(int sheet, int row, int column) = 0;
        virtual int rowCount(int sheet) const = 0;
        virtual int columnCount(int sheet) const = 0;
        // The position of a sheet named in a text (INDIRECT); -1 when there is none.
        virtual int sheetNamed(const QString &name) const = 0;
    };
    using SheetResolver = std::function<int(const QString &name)>; // -1 when there is no such sheet

    // Never throws: a formula that does not parse evaluates to "#NAME?" or "#VALUE!".
    Formula(const QString &text, const SheetResolver &sheets);
    ~Formula();
    Formula(Formula &&) noexcept;
    Formula &operator=(Formula &&) noexcept;

    bool isValid() const;
    CellValue evaluate(int sheet, Cells &cells) const;
    // As an array formula over rows x columns cells: each cell's value, row by row.
    std::vector<CellValue> evaluateArray(int sheet, Cells &cells, int rows, int columns) const;
    // A function the evaluator does not compute stands in it: the cell keeps the value saved with it.
    bool usesUnknownFunction() const { return m_unknownFunction; }

    struct Node;

private:
    friend struct FormulaRootAccess;
    std::unique_ptr<Node> m_root;
    QString m_parseError;
    bool m_unknownFunction = false;
};

// What the user types, in the Italian form ("SOMMA(A1;A2)*1,5"), into the file's form ("SUM(A1,A2)*1.5").
// A formula without ";" keeps its commas as separators: English formulas are accepted as they stand.
QString formulaFromLocal(const QString &typed);
// The file's form shown in the Italian one.
QString formulaToLocal(const QString &stored);
// The formula with its relative references moved by rows and columns (a shared formula of the file).
QString shiftFormula(const QString &formula, int rows, int columns);

// The formula with the sheet names of its references replaced (names compared without regard to case).
QString renameSheetsInFormula(const QString &formula, const QHash<QString, QString> &names);

// "A" for 0, "AA" for 26.
QString columnName(int column);
// "B3" to 0-based row and column; false when it is not a cell address.
bool parseCellAddress(const QString &address, int &row, int &column);
