#pragma once

#include "cell.h"
#include "podarray.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

struct TableData;

// The rows of a table in the order of a key (a list of fields), with the row id breaking ties so that rows
// with equal keys keep the order in which they were added. A treap whose nodes live in arrays indexed by
// row id: insert, erase, rank and select cost O(log n). An empty key list is the stored order.
//
// While the order holds rows 0..n-1 and their keys do not fall from one row id to the next (the stored
// order of rows only ever appended, an auto-increment key), it keeps no nodes: a row's position is its id,
// and a search is a bisection over the rows. The first change that breaks this builds the treap.
class OrderedIndex {
public:
    static constexpr quint32 npos = 0xFFFFFFFFu;

    OrderedIndex(const TableData &table, std::vector<int> fields);

    const std::vector<int> &fields() const { return m_fields; }
    quint32 count() const
    {
        if (m_sequential)
            return m_rows;
        return m_root == npos ? 0 : m_nodes[m_root].size;
    }

    void insert(quint32 row);
    void erase(quint32 row);
    // Around a change of a row's values: the row leaves the order under its old key and comes back under
    // the new one.
    void beforeChange(quint32 row);
    void afterChange(quint32 row);
    bool contains(quint32 row) const;
    void clear();
    // Rebuilds from every live row of the table.
    void rebuild();

    // Position of a row in the order (the row must be in the index).
    quint32 rank(quint32 row) const;
    // Row at a position.
    quint32 select(quint32 position) const;

    // Number of rows whose first key.size() fields compare below key (lower) or not above it (upper).
    quint32 lowerBound(const std::vector<Cell> &key) const;
    quint32 upperBound(const std::vector<Cell> &key) const;

    // Walks the rows in order from the first whose key is not below a key, with one descent.
    class Walker {
    public:
        bool atEnd() const { return m_end != npos ? m_row >= m_end : m_stack.empty(); }
        quint32 row() const { return m_end != npos ? m_row : m_stack.back(); }
        void next();

    private:
        friend class OrderedIndex;
        const OrderedIndex *m_index = nullptr;
        QVarLengthArray<quint32, 64> m_stack;
        // Of an order without nodes: the current row and the end.
        quint32 m_row = 0;
        quint32 m_end = npos;
    };
    Walker seek(const std::vector<Cell> &key) const;

    // For an order on one integer field: the first row with a key and how many rows have it, without a
    // descent. False when the order keeps no such table.
    bool findEqual(const Cell &key, quint32 &first, quint32 &count) const;

    // Compares the first key.size() fields of a row with a key.
    int compareKey(quint32 row, const std::vector<Cell> &key) const;
    // True when two rows have the same key.
    bool hasRepeatedKeys() const;
    // Compares the whole key of two rows (without the row id).
    int compareRows(quint32 a, quint32 b) const;

private:
    // A node's priority is a hash of its row id, computed when it is needed.
    struct Node {
        quint32 left = npos;
        quint32 right = npos;
        quint32 size = 0;
    };

    bool less(quint32 a, quint32 b) const;
    // The key arrays are filled: the order has nodes and keeps its first key field beside them.
    bool keysKept() const { return !m_sequential && (m_key0 || m_textKey0); }
    // True when a row may follow the row before it (by id) in an order without nodes.
    bool follows(quint32 row) const { return row == 0 || m_fields.empty() || compareRows(row - 1, row) <= 0; }
    // Builds the treap from the rows of an order without nodes, leaving one row out (or none: npos).
    void makeTree(quint32 except);
    // Links the nodes of rows already in their order into a treap.
    void linkTree(const std::vector<quint32> &order);
    void countKey(quint32 row);
    quint32 equalRangeStart(qint64 key) const;
    // Makes room for rows ids below rows.
    void grow(size_t rows);
    // Keeps the row's key values that the order holds.
    void setKeys(quint32 row);
    void update(quint32 n) { m_nodes[n].size = 1 + sizeOf(m_nodes[n].left) + sizeOf(m_nodes[n].right); }
    quint32 sizeOf(quint32 n) const { return n == npos ? 0 : m_nodes[n].size; }
    // Splits t into the rows before row (left) and the others (right).
    void split(quint32 t, quint32 row, quint32 &left, quint32 &right);
    quint32 merge(quint32 a, quint32 b);
    template <typename Below> quint32 countWhile(Below below) const;

    // When the first key field is held as an integer, each node keeps it: most comparisons are decided
    // without reading the row. Null is kept as the smallest integer, and equal values fall back to the rows.
    static qint64 key0Of(const CellView &c) { return c.isInteger() ? c.integer() : std::numeric_limits<qint64>::min(); }

    // When the first key field is a text, key0 holds its sort prefix (null and empty alike the smallest).
    static qint64 textKeyOf(const CellView &c)
    {
        return c.isText() ? qint64(textSortPrefix(c.textRef()) ^ (1ull << 63)) : std::numeric_limits<qint64>::min();
    }

    const TableData &m_table;
    // No nodes: the order is rows 0..m_rows-1 (see above).
    bool m_sequential = true;
    quint32 m_rows = 0;
    std::vector<int> m_fields;
    std::vector<CellKind> m_kinds; // of each key field
    bool m_key0 = false;
    bool m_key1 = false;
    bool m_textKey0 = false;
    struct KeyEntry {
        quint32 first = 0;
        quint32 count = 0;
    };
    bool m_hashed = false;
    QHash<qint64, KeyEntry> m_byKey;
    PodArray<Node> m_nodes;
    // By row id, kept only when used: the first key field held as an integer (m_key0) or a text's prefix
    // (m_textKey0), and the second as an integer (m_key1).
    KeyColumn m_keys0;
    KeyColumn m_keys1;
    quint32 m_root = npos;
};
