#pragma once

#include "cell.h"
#include "tabledata.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A parsed filter text: comparisons (= <> < > <= >=) of fields and constants (integers, decimals, quoted
// texts, TRUE, FALSE, NULL) joined by AND, OR, NOT and parentheses; a bare boolean field is a condition.
// "F=NULL" holds when F is null and "F<>NULL" when it is not; any other comparison with a null is false.
// Texts compare as index keys do (compareTexts: equality is exact); numbers by value.
class FilterExpression {
public:
    // Raises DataSetError for a malformed text or a missing field.
    static std::shared_ptr<FilterExpression> parse(const QString &text, const QList<FieldDef> &defs);
    ~FilterExpression();

    bool matches(const RecordRef &row) const;

    struct Node;

private:
    FilterExpression() = default;
    QList<FieldDef> m_defs;
    std::unique_ptr<Node> m_root;
};
