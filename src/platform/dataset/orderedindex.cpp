#include "orderedindex.h"

#include "tabledata.h"

#include <algorithm>

namespace {

quint32 priorityOf(quint32 row)
{
    quint64 z = row + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return quint32(z ^ (z >> 31));
}

} // namespace

OrderedIndex::OrderedIndex(const TableData &table, std::vector<int> fields)
    : m_table(table)
    , m_fields(std::move(fields))
{
    for (int f : m_fields)
        m_kinds.push_back(cellKind(m_table.defs[f].type));
    m_key0 = !m_fields.empty() && cellKind(m_table.defs[m_fields[0]].type) == CellKind::Integer;
    m_textKey0 = !m_fields.empty() && cellKind(m_table.defs[m_fields[0]].type) == CellKind::Text;
    m_key1 = m_key0 && m_fields.size() > 1 && cellKind(m_table.defs[m_fields[1]].type) == CellKind::Integer;
    if (m_fields.size() == 1) {
        // 32-bit values only, so that the smallest 64-bit integer stands for null without ambiguity.
        const FieldType t = m_table.defs[m_fields[0]].type;
        m_hashed = t == ftInteger || t == ftAutoInc || t == ftDate || t == ftBoolean;
    }
    m_keys0 = KeyColumn(m_textKey0);
}

int OrderedIndex::compareRows(quint32 a, quint32 b) const
{
    if (keysKept()) {
        if (m_keys0[a] != m_keys0[b])
            return m_keys0[a] < m_keys0[b] ? -1 : 1;
        if (m_key1 && m_keys1[a] != m_keys1[b])
            return m_keys1[a] < m_keys1[b] ? -1 : 1;
    }
    const StoredRow &ra = *m_table.rows[a];
    const StoredRow &rb = *m_table.rows[b];
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const int f = m_fields[i];
        const int c = compareCells(ra.at(f, m_kinds[i]), rb.at(f, m_kinds[i]));
        if (c != 0)
            return c;
    }
    return 0;
}

int OrderedIndex::compareKey(quint32 row, const std::vector<Cell> &key) const
{
    if (!keysKept()) {
        // Compared on the rows alone.
    } else if (m_textKey0 && !key.empty() && (key[0].index() == 0 || key[0].index() == 3)) {
        const qint64 kr = m_keys0[row], kk = textKeyOf(key[0]);
        if (kr != kk)
            return kr < kk ? -1 : 1;
    } else if (m_key0 && !key.empty() && key[0].index() <= 1) {
        const qint64 kr = m_keys0[row], kk = key0Of(key[0]);
        if (kr != kk)
            return kr < kk ? -1 : 1;
        if (m_key1 && key.size() > 1 && key[1].index() <= 1) {
            const qint64 kr1 = m_keys1[row], kk1 = key0Of(key[1]);
            if (kr1 != kk1)
                return kr1 < kk1 ? -1 : 1;
        }
    }
    const StoredRow &r = *m_table.rows[row];
    const size_t n = std::min(key.size(), m_fields.size());
    for (size_t i = 0; i < n; ++i) {
        const int c = compareCells(r.at(m_fields[i], m_kinds[i]), CellView(key[i]));
        if (c != 0)
            return c;
    }
    return 0;
}

bool OrderedIndex::less(quint32 a, quint32 b) const
{
    const int c = compareRows(a, b);
    return c != 0 ? c < 0 : a < b;
}

void OrderedIndex::split(quint32 t, quint32 row, quint32 &left, quint32 &right)
{
    if (t == npos) {
        left = right = npos;
        return;
    }
    if (less(t, row)) {
        split(m_nodes[t].right, row, m_nodes[t].right, right);
        left = t;
    } else {
        split(m_nodes[t].left, row, left, m_nodes[t].left);
        right = t;
    }
    update(t);
}

quint32 OrderedIndex::merge(quint32 a, quint32 b)
{
    if (a == npos)
        return b;
    if (b == npos)
        return a;
    if (priorityOf(a) > priorityOf(b)) {
        m_nodes[a].right = merge(m_nodes[a].right, b);
        update(a);
        return a;
    }
    m_nodes[b].left = merge(a, m_nodes[b].left);
    update(b);
    return b;
}

void OrderedIndex::insert(quint32 row)
{
    if (m_sequential) {
        if (row == m_rows && follows(row)) {
            ++m_rows;
            return;
        }
        makeTree(npos);
    }
    if (row >= m_nodes.size())
        grow(row + 1);
    Node &n = m_nodes[row];
    n.left = n.right = npos;
    n.size = 1;
    const quint32 priority = priorityOf(row);
    setKeys(row);
    // Every node passed on the way down gains one row below it.
    quint32 *link = &m_root;
    while (*link != npos && priorityOf(*link) > priority) {
        ++m_nodes[*link].size;
        link = less(*link, row) ? &m_nodes[*link].right : &m_nodes[*link].left;
    }
    split(*link, row, n.left, n.right);
    *link = row;
    update(row);
    if (m_hashed)
        countKey(row);
}

void OrderedIndex::countKey(quint32 row)
{
    KeyEntry &e = m_byKey[m_keys0[row]];
    if (e.count == 0 || row < e.first) // equal keys are in row-id order
        e.first = row;
    ++e.count;
}

void OrderedIndex::beforeChange(quint32 row)
{
    if (!m_sequential)
        erase(row);
}

void OrderedIndex::afterChange(quint32 row)
{
    if (m_sequential) {
        if (follows(row) && (row + 1 >= m_rows || follows(row + 1)))
            return;
        makeTree(row);
    }
    insert(row);
}

void OrderedIndex::makeTree(quint32 except)
{
    std::vector<quint32> order;
    order.reserve(m_rows);
    for (quint32 r = 0; r < m_rows; ++r) {
        if (r != except)
            order.push_back(r);
    }
    m_sequential = false;
    m_rows = 0;
    grow(std::max<size_t>(m_table.rows.size(), order.size()));
    for (quint32 r : order)
        setKeys(r);
    linkTree(order);
    if (m_hashed) {
        for (quint32 r : order)
            countKey(r);
    }
}

void OrderedIndex::grow(size_t rows)
{
    m_nodes.resize(rows);
    if (m_key0 || m_textKey0)
        m_keys0.resize(rows);
    if (m_key1)
        m_keys1.resize(rows);
}

void OrderedIndex::setKeys(quint32 row)
{
    if (m_key0)
        m_keys0.set(row, key0Of(m_table.cell(row, m_fields[0])));
    else if (m_textKey0)
        m_keys0.set(row, textKeyOf(m_table.cell(row, m_fields[0])));
    if (m_key1)
        m_keys1.set(row, key0Of(m_table.cell(row, m_fields[1])));
}

bool OrderedIndex::contains(quint32 row) const
{
    if (m_sequential)
        return row < m_rows;
    return row < m_nodes.size() && m_nodes[row].size != 0;
}

void OrderedIndex::erase(quint32 row)
{
    if (!contains(row))
        return;
    if (m_sequential) {
        if (row + 1 == m_rows) {
            --m_rows;
            return;
        }
        makeTree(npos);
    }
    quint32 *link = &m_root;
    while (*link != npos && *link != row) {
        --m_nodes[*link].size;
        link = less(*link, row) ? &m_nodes[*link].right : &m_nodes[*link].left;
    }
    *link = merge(m_nodes[row].left, m_nodes[row].right);
    const qint64 key = m_hashed ? m_keys0[row] : 0;
    m_nodes[row] = Node();
    if (m_hashed) {
        const auto it = m_byKey.find(key);
        if (it != m_byKey.end() && --it->count == 0) {
            m_byKey.erase(it);
        } else if (it != m_byKey.end() && it->first == row) {
            const Cell k = key == std::numeric_limits<qint64>::min() ? Cell() : Cell(key);
            it->first = seek({k}).row();
        }
    }
}

bool OrderedIndex::findEqual(const Cell &key, quint32 &first, quint32 &count) const
{
    if (!m_hashed || key.index() > 1)
        return false;
    if (m_sequential) {
        const qint64 k = key0Of(key);
        const quint32 start = equalRangeStart(k);
        quint32 end = start;
        if (start < m_rows && key0Of(m_table.cell(start, m_fields[0])) == k)
            end = k == std::numeric_limits<qint64>::max() ? m_rows : equalRangeStart(k + 1);
        first = start < end ? start : npos;
        count = end - start;
        return true;
    }
    const auto it = m_byKey.constFind(key0Of(key));
    first = it == m_byKey.cend() ? npos : it->first;
    count = it == m_byKey.cend() ? 0 : it->count;
    return true;
}

// The first row whose key is not below a key, in an order without nodes on one integer field. Probes guessed
// from the keys at both ends (one probe finds an auto-increment value) alternate with halvings, so that
// unevenly spread keys still take O(log n) probes.
quint32 OrderedIndex::equalRangeStart(qint64 key) const
{
    const auto keyAt = [this](quint32 row) { return key0Of(m_table.cell(row, m_fields[0])); };
    quint32 lo = 0;
    quint32 hi = m_rows;
    bool guess = true;
    while (lo < hi) {
        quint32 mid = lo + (hi - lo) / 2;
        if (guess) {
            const qint64 a = keyAt(lo);
            if (a >= key)
                return lo;
            const qint64 b = keyAt(hi - 1);
            if (b < key)
                return hi;
            // a < key <= b: the row is in (lo, hi - 1].
            const double f = (double(key) - double(a)) / (double(b) - double(a));
            const double at = double(lo) + f * double(hi - 1 - lo);
            mid = quint32(std::clamp(std::llround(at), qint64(lo) + 1, qint64(hi) - 1));
        }
        guess = !guess;
        if (keyAt(mid) < key) {
            lo = mid + 1;
        } else {
            hi = mid;
            if (mid > lo && keyAt(mid - 1) < key)
                return mid;
        }
    }
    return lo;
}

void OrderedIndex::clear()
{
    m_sequential = true;
    m_rows = 0;
    m_nodes.clear();
    m_keys0 = KeyColumn(m_textKey0);
    m_keys1 = KeyColumn();
    m_byKey = {};
    m_root = npos;
}

void OrderedIndex::rebuild()
{
    clear();
    const quint32 n = quint32(m_table.rows.size());
    if (m_table.liveCount == n) {
        quint32 r = 0;
        while (r < n && follows(r))
            ++r;
        if (r == n) {
            m_rows = n;
            return;
        }
    }
    m_sequential = false;
    grow(n);
    std::vector<quint32> order;
    order.reserve(m_table.liveCount);
    for (quint32 r = 0; r < n; ++r) {
        if (!m_table.isLive(r))
            continue;
        setKeys(r);
        order.push_back(r);
    }
    // Sorted once, then built in one pass: a treap on the sorted rows is a Cartesian tree of their priorities,
    // made with a stack of its right spine.
    if (!m_fields.empty())
        std::sort(order.begin(), order.end(), [this](quint32 a, quint32 b) { return less(a, b); });
    linkTree(order);
    if (m_hashed) {
        for (quint32 r : order)
            countKey(r);
    }
}

void OrderedIndex::linkTree(const std::vector<quint32> &order)
{
    std::vector<quint32> spine;
    for (quint32 r : order) {
        quint32 below = npos;
        while (!spine.empty() && priorityOf(spine.back()) < priorityOf(r)) {
            below = spine.back();
            spine.pop_back();
        }
        m_nodes[r].left = below;
        if (!spine.empty())
            m_nodes[spine.back()].right = r;
        spine.push_back(r);
    }
    m_root = spine.empty() ? npos : spine.front();
    // Sizes, children before parents: the reverse of a pre-order walk.
    std::vector<quint32> preorder;
    preorder.reserve(order.size());
    if (m_root != npos)
        spine.assign(1, m_root);
    else
        spine.clear();
    while (!spine.empty()) {
        const quint32 t = spine.back();
        spine.pop_back();
        preorder.push_back(t);
        if (m_nodes[t].left != npos)
            spine.push_back(m_nodes[t].left);
        if (m_nodes[t].right != npos)
            spine.push_back(m_nodes[t].right);
    }
    for (auto it = preorder.rbegin(); it != preorder.rend(); ++it)
        update(*it);
}

bool OrderedIndex::hasRepeatedKeys() const
{
    Walker w = seek({});
    if (w.atEnd())
        return false;
    for (quint32 previous = w.row(); w.next(), !w.atEnd(); previous = w.row()) {
        if (compareRows(previous, w.row()) == 0)
            return true;
    }
    return false;
}

quint32 OrderedIndex::rank(quint32 row) const
{
    if (m_sequential)
        return row;
    quint32 result = 0;
    quint32 t = m_root;
    while (t != npos && t != row) {
        if (less(t, row)) {
            result += sizeOf(m_nodes[t].left) + 1;
            t = m_nodes[t].right;
        } else {
            t = m_nodes[t].left;
        }
    }
    return t == npos ? result : result + sizeOf(m_nodes[t].left);
}

quint32 OrderedIndex::select(quint32 position) const
{
    if (m_sequential)
        return position < m_rows ? position : npos;
    quint32 t = m_root;
    while (t != npos) {
        const quint32 l = sizeOf(m_nodes[t].left);
        if (position < l) {
            t = m_nodes[t].left;
        } else if (position == l) {
            return t;
        } else {
            position -= l + 1;
            t = m_nodes[t].right;
        }
    }
    return npos;
}

template <typename Below> quint32 OrderedIndex::countWhile(Below below) const
{
    if (m_sequential) {
        quint32 lo = 0;
        quint32 hi = m_rows;
        while (lo < hi) {
            const quint32 mid = lo + (hi - lo) / 2;
            if (below(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
    quint32 result = 0;
    quint32 t = m_root;
    while (t != npos) {
        if (below(t)) {
            result += sizeOf(m_nodes[t].left) + 1;
            t = m_nodes[t].right;
        } else {
            t = m_nodes[t].left;
        }
    }
    return result;
}

quint32 OrderedIndex::lowerBound(const std::vector<Cell> &key) const
{
    return countWhile([&](quint32 row) { return compareKey(row, key) < 0; });
}

quint32 OrderedIndex::upperBound(const std::vector<Cell> &key) const
{
    return countWhile([&](quint32 row) { return compareKey(row, key) <= 0; });
}

OrderedIndex::Walker OrderedIndex::seek(const std::vector<Cell> &key) const
{
    Walker w;
    w.m_index = this;
    if (m_sequential) {
        w.m_row = countWhile([&](quint32 row) { return compareKey(row, key) < 0; });
        w.m_end = m_rows;
        return w;
    }
    quint32 t = m_root;
    while (t != npos) {
        if (compareKey(t, key) < 0) {
            t = m_nodes[t].right;
        } else {
            w.m_stack.push_back(t);
            t = m_nodes[t].left;
        }
    }
    return w;
}

void OrderedIndex::Walker::next()
{
    if (m_end != npos) {
        ++m_row;
        return;
    }
    const quint32 done = m_stack.back();
    m_stack.pop_back();
    for (quint32 t = m_index->m_nodes[done].right; t != npos; t = m_index->m_nodes[t].left)
        m_stack.push_back(t);
}
