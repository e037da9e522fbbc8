#pragma once

// The parsed form of a formula, shared by the parser and the evaluator.
#include "formula.h"

#include <QString>
#include <memory>
#include <vector>

namespace FormulaCodes {
inline const QString errDiv0 = QStringLiteral("#DIV/0!");
inline const QString errValue = QStringLiteral("#VALUE!");
inline const QString errName = QStringLiteral("#NAME?");
inline const QString errRef = QStringLiteral("#REF!");
inline const QString errNum = QStringLiteral("#NUM!");
inline const QString errNA = QStringLiteral("#N/A");
inline const QString errNull = QStringLiteral("#NULL!");
} // namespace FormulaCodes

struct Formula::Node {
    enum Kind { Constant, Ref, Unary, Binary, Percent, Call };
    Kind kind = Constant;
    CellValue constant;
    Reference reference;
    bool range = false;
    QString name; // operator or function
    std::vector<std::unique_ptr<Node>> args;
    int height = 1; // of the tree below it, evaluation and destruction recurse that deep
};

namespace FormulaEvaluation {
// The value of a formula; with rows and columns above 0, as an array formula over that many cells.
std::vector<CellValue> evaluate(const Formula::Node &root, int sheet, Formula::Cells &cells, int rows, int columns);
// Whether the evaluator computes the function of this (standard) name.
bool isKnownFunction(const QString &name);
// A value as text joins it ("1E+16", "TRUE").
QString toText(const CellValue &v);
} // namespace FormulaEvaluation
