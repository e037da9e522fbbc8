#include "tabledata.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>

qint64 powerOfTen(int n)
{
    static const qint64 table[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
        1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
        1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};
    return table[qBound(0, n, 18)];
}

CellKind cellKind(FieldType type)
{
    switch (type) {
    case ftFloat:
        return CellKind::Float;
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        return CellKind::Text;
    case ftBlob:
    case ftGraphic:
        return CellKind::Bytes;
    default:
        return CellKind::Integer;
    }
}

namespace {

// Weights of the UTF-16 units up to the end of Latin Extended-B: the letter without accent and case (first
// level) and the letter without case (second level). Units above are folded by Qt's case tables.
struct TextWeights {
    char16_t letter[0x250];
    char16_t accented[0x250];

    TextWeights()
    {
        for (char16_t c = 0; c < 0x250; ++c) {
            QChar base(c);
            while (base.decompositionTag() == QChar::Canonical && !base.decomposition().isEmpty())
                base = base.decomposition().at(0);
            letter[c] = base.toLower().unicode();
            accented[c] = QChar(c).toLower().unicode();
        }
    }
};

const TextWeights &textWeights()
{
    static const TextWeights weights;
    return weights;
}

template <int Level> inline char16_t weightOf(const TextWeights &w, char16_t c)
{
    if (c < 0x250)
        return Level == 1 ? w.letter[c] : w.accented[c];
    return QChar::toCaseFolded(c);
}

template <int Level> int compareLevel(const TextWeights &w, QStringView a, QStringView b, qsizetype from)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = from; i < n; ++i) {
        const char16_t x = weightOf<Level>(w, a[i].unicode());
        const char16_t y = weightOf<Level>(w, b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

int compareTexts(QStringView a, QStringView b)
{
    // Equal units compare equal at every level: start where the texts first differ (four units at a time).
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    qsizetype i = 0;
    for (quint64 x, y; i + 4 <= n; i += 4) {
        std::memcpy(&x, pa + i, sizeof x);
        std::memcpy(&y, pb + i, sizeof y);
        if (x != y)
            break;
    }
    while (i < n && pa[i] == pb[i])
        ++i;
    const int bySize = a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    if (i == n)
        return bySize;
    const TextWeights &w = textWeights();
    if (const int c = compareLevel<1>(w, a, b, i))
        return c;
    if (bySize)
        return bySize;
    if (const int c = compareLevel<2>(w, a, b, i))
        return c;
    // Third level: upper case before lower case.
    for (qsizetype j = i; j < n; ++j) {
        const bool x = a[j].isUpper(), y = b[j].isUpper();
        if (x != y)
            return x ? -1 : 1;
    }
    return a[i].unicode() < b[i].unicode() ? -1 : 1;
}

int compareCells(const Cell &a, const Cell &b)
{
    if (a.index() != b.index()) {
        // Mixed kinds happen only when a key built by a caller meets a row; numbers still compare by value.
        if (a.index() == 0)
            return -1;
        if (b.index() == 0)
            return 1;
        if (const qint64 *ia = std::get_if<qint64>(&a)) {
            if (const double *db = std::get_if<double>(&b))
                return double(*ia) < *db ? -1 : (double(*ia) > *db ? 1 : 0);
        } else if (const double *da = std::get_if<double>(&a)) {
            if (const qint64 *ib = std::get_if<qint64>(&b))
                return *da < double(*ib) ? -1 : (*da > double(*ib) ? 1 : 0);
        }
        return a.index() < b.index() ? -1 : 1;
    }
    switch (a.index()) {
    case 0:
        return 0;
    case 1: {
        const qint64 x = std::get<1>(a), y = std::get<1>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const double x = std::get<2>(a), y = std::get<2>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3:
        return compareTexts(std::get<3>(a), std::get<3>(b));
    default: {
        const int c = std::get<4>(a).compare(std::get<4>(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool isValidFieldName(const QString &name)
{
    if (name.isEmpty() || name.size() > 255 || name[0].isDigit() || name[0] == u'-' || name[0] == u'.')
        return false;
    for (QChar c : name) {
        if (c.isSpace() || c.unicode() < 0x20 || QStringView(u"=<>/\"'&;:").contains(c))
            return false;
    }
    return true;
}

namespace {

quint64 nextSerial()
{
    static quint64 lastSerial = 0;
    return ++lastSerial;
}

} // namespace

TableData::TableData(QList<FieldDef> fieldDefs)
    : defs(std::move(fieldDefs))
    , serial(nextSerial())
    , stored(*this, {})
{
}

void TableData::clearRows()
{
    rows = {};
    live = {};
    liveCount = 0;
    forEachOrder([](OrderedIndex &o) { o.clear(); });
    // Row ids start again from 0: bookmarks of the old rows must not find the new ones.
    serial = nextSerial();
    ++version;
}

quint32 TableData::addRow(std::vector<Cell> cells)
{
    const quint32 row = quint32(rows.size());
    rows.push_back(std::move(cells));
    live.push_back(1);
    ++liveCount;
    ++version;
    forEachOrder([row](OrderedIndex &o) { o.insert(row); });
    return row;
}

void TableData::removeRow(quint32 row)
{
    if (!isLive(row))
        return;
    forEachOrder([row](OrderedIndex &o) { o.erase(row); });
    live[row] = 0;
    rows[row] = std::vector<Cell>();
    --liveCount;
    ++version;
}

void TableData::updateRow(quint32 row, std::vector<Cell> cells)
{
    // Each order takes the row out under its old key and back under the new one.
    forEachOrder([row](OrderedIndex &o) {
        if (!o.fields().empty())
            o.erase(row);
    });
    rows[row] = std::move(cells);
    forEachOrder([row](OrderedIndex &o) {
        if (!o.fields().empty())
            o.insert(row);
    });
    ++version;
}

std::shared_ptr<OrderedIndex> TableData::orderFor(const std::vector<int> &fields)
{
    for (const IndexEntry &e : indexes) {
        if (e.order->fields() == fields)
            return e.order;
    }
    for (const auto &w : adHoc) {
        if (auto p = w.lock(); p && p->fields() == fields)
            return p;
    }
    auto order = std::make_shared<OrderedIndex>(*this, fields);
    order->rebuild();
    adHoc.push_back(order);
    return order;
}
