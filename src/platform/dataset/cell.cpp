/*
 * Reads single values in place and puts them in order. A CellView points into a Cell or a stored
 * row, and text(), bytes() or toCell() give a value that outlives it. compareCells settles nulls
 * and kinds first and passes two texts to compareTexts, which goes through levels of weights and
 * ends at the character codes. textSortPrefix packs the first level into one integer; both must
 * draw on the same weights, or sorting by prefix would contradict the full comparison.
 */
#include "cell.h"

#include <QtGlobal>
#include <algorithm>
#include <cstring>

qint64 powerOfTen(int n)
{
    static const qint64 table[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
        1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL, 100000000000000LL,
        1000000000000000LL, 10000000000000000LL, 100000000000000000LL, 1000000000000000000LL};
    // 10^18 is the largest power of ten a qint64 holds. An n outside the table is clamped: -1
    // gives 1 and 25 gives 10^18.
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
    // Whole numbers, booleans, dates and fixed decimals end here, and so does ftUnknown; a new
    // type held in another way needs its own case.
    default:
        return CellKind::Integer;
    }
}

// ---------------------------------------------------------------- TextRef, CellView

QString TextRef::toString() const
{
    if (wide)
        return QString(reinterpret_cast<const QChar *>(utf16()), size);
    return QString::fromLatin1(latin1(), size);
}

bool TextRef::startsWith(const QString &prefix, Qt::CaseSensitivity cs) const
{
    if (wide)
        return QStringView(utf16(), size).startsWith(prefix, cs);
    return QLatin1StringView(latin1(), size).startsWith(prefix, cs);
}

int TextRef::compare(const QString &other, Qt::CaseSensitivity cs) const
{
    // This is Qt's order, not that of compareTexts: without regard to case "Éboli" comes after
    // "zeta" here, but before it there.
    if (wide)
        return QStringView(utf16(), size).compare(other, cs);
    return QLatin1StringView(latin1(), size).compare(other, cs);
}

CellView::CellView(const Cell &c)
{
    // The alternatives of Cell and the values of Kind share one numbering, which compareCells
    // relies on through index(). Text and bytes are pointed at, so the cell must stay alive and
    // unchanged.
    switch (c.index()) {
    case 1:
        m_kind = IntegerKind;
        m_integer = std::get<1>(c);
        break;
    case 2:
        m_kind = FloatKind;
        m_float = std::get<2>(c);
        break;
    case 3: {
        const QString &s = std::get<3>(c);
        m_kind = TextKind;
        m_wide = true;
        m_size = s.size();
        m_data = s.utf16();
        m_owner = &s;
        break;
    }
    case 4: {
        const QByteArray &b = std::get<4>(c);
        m_kind = BytesKind;
        m_size = b.size();
        m_data = b.constData();
        m_owner = &b;
        break;
    }
    default:
        break;
    }
}

QString CellView::text() const
{
    if (m_kind != TextKind)
        return QString();
    // With an owner the returned QString shares the cell's buffer; a text from a stored row has
    // none and is built anew.
    if (m_owner)
        return *static_cast<const QString *>(m_owner);
    return textRef().toString();
}

QByteArray CellView::bytes() const
{
    if (m_kind != BytesKind)
        return QByteArray();
    if (m_owner)
        return *static_cast<const QByteArray *>(m_owner);
    return byteView().toByteArray();
}

Cell CellView::toCell() const
{
    switch (m_kind) {
    case IntegerKind:
        return m_integer;
    case FloatKind:
        return m_float;
    case TextKind:
        return text();
    case BytesKind:
        return bytes();
    default:
        return Cell();
    }
}

// ---------------------------------------------------------------- collation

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
            // Takes the first character of the canonical decomposition until none is left: É gives
            // E, stored as "e" in letter and as "é" in accented. A letter without a decomposition,
            // such as ø, keeps its own code and sorts after z.
            while (base.decompositionTag() == QChar::Canonical && !base.decomposition().isEmpty())
                base = base.decomposition().at(0);
            letter[c] = base.toLower().unicode();
            accented[c] = QChar(c).toLower().unicode();
        }
    }
};

const TextWeights &textWeights()
{
    // Built at the first call and then only read; the language makes this initialisation safe
    // between threads.
    static const TextWeights weights;
    return weights;
}

template <int Level> inline char16_t weightOf(const TextWeights &w, char16_t c)
{
    if (c < 0x250)
        return Level == 1 ? w.letter[c] : w.accented[c];
    // Above the table both levels give the same weight, so an accent there already counts at the
    // first level.
    return QChar::toCaseFolded(c);
}

template <int Level, typename A, typename B>
int compareLevel(const TextWeights &w, const A *a, const B *b, qsizetype from, qsizetype n)
{
    for (qsizetype i = from; i < n; ++i) {
        const char16_t x = weightOf<Level>(w, char16_t(a[i]));
        const char16_t y = weightOf<Level>(w, char16_t(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Index of the first unit where the texts differ, up to n.
template <typename A, typename B> qsizetype firstDifference(const A *a, const B *b, qsizetype n)
{
    qsizetype i = 0;
    // Blocks can be compared only when both texts have the same unit width: 8 Latin-1 bytes or 4
    // UTF-16 units. The loop after it finds the exact unit inside a differing block and handles
    // the tail.
    if constexpr (std::is_same_v<A, B>) {
        // Eight bytes at a time.
        constexpr qsizetype step = qsizetype(8 / sizeof(A));
        for (quint64 x, y; i + step <= n; i += step) {
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, b + i, sizeof y);
            if (x != y)
                break;
        }
    }
    while (i < n && char16_t(a[i]) == char16_t(b[i]))
        ++i;
    return i;
}

template <typename A, typename B> int compareUnits(const A *a, qsizetype na, const B *b, qsizetype nb)
{
    // Equal units compare equal at every level: start where the texts first differ.
    const qsizetype n = std::min(na, nb);
    const qsizetype i = firstDifference(a, b, n);
    const int bySize = na < nb ? -1 : (na > nb ? 1 : 0);
    // One text is the beginning of the other, or they are identical: the shorter comes first.
    if (i == n)
        return bySize;
    const TextWeights &w = textWeights();
    if (const int c = compareLevel<1>(w, a, b, i, n))
        return c;
    // Length is weighed before accents: "è" comes before "ea", although è alone sorts after e.
    // With equal lengths the second level decides, and "Eboli" comes before "Éboli".
    if (bySize)
        return bySize;
    if (const int c = compareLevel<2>(w, a, b, i, n))
        return c;
    // Third level: upper case before lower case.
    for (qsizetype j = i; j < n; ++j) {
        const bool x = QChar(char16_t(a[j])).isUpper(), y = QChar(char16_t(b[j])).isUpper();
        if (x != y)
            return x ? -1 : 1;
    }
    // Unit i exists and differs, since i == n returned above, so texts that are not identical
    // never compare equal.
    return char16_t(a[i]) < char16_t(b[i]) ? -1 : 1;
}

} // namespace

int compareTexts(TextRef a, TextRef b)
{
    using L = unsigned char;
    if (a.wide) {
        if (b.wide)
            return compareUnits(a.utf16(), a.size, b.utf16(), b.size);
        // Latin-1 goes through unsigned char: as a signed char è, 0xE8, would widen to 0xFFE8
        // instead of 0x00E8.
        return compareUnits(a.utf16(), a.size, reinterpret_cast<const L *>(b.data), b.size);
    }
    if (b.wide)
        return compareUnits(reinterpret_cast<const L *>(a.data), a.size, b.utf16(), b.size);
    return compareUnits(reinterpret_cast<const L *>(a.data), a.size, reinterpret_cast<const L *>(b.data), b.size);
}

quint64 textSortPrefix(TextRef t)
{
    const TextWeights &w = textWeights();
    quint64 key = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        char16_t unit = 0;
        if (i < t.size)
            unit = t.wide ? t.utf16()[i] : char16_t(static_cast<unsigned char>(t.latin1()[i]));
        // The first character lands in the highest 16 bits, and missing ones count as 0, so a
        // shorter text sorts first: "Ab" gives 0x0061006200000000. Accents stay out because they
        // count only after the whole first level.
        key = (key << 16) | (i < t.size ? weightOf<1>(w, unit) : 0);
    }
    return key;
}

int compareCells(const CellView &a, const CellView &b)
{
    if (a.index() != b.index()) {
        // Mixed kinds happen only when a key built by a caller meets a row; numbers still compare by value.
        if (a.isNull())
            return -1;
        if (b.isNull())
            return 1;
        if (a.isInteger() && b.isFloat())
            return double(a.integer()) < b.real() ? -1 : (double(a.integer()) > b.real() ? 1 : 0);
        if (a.isFloat() && b.isInteger())
            return a.real() < double(b.integer()) ? -1 : (a.real() > double(b.integer()) ? 1 : 0);
        return a.index() < b.index() ? -1 : 1;
    }
    switch (a.index()) {
    case 0:
        return 0;
    case 1: {
        // Compared instead of subtracted, because a difference of two qint64 can overflow.
        const qint64 x = a.integer(), y = b.integer();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        const double x = a.real(), y = b.real();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 3:
        return compareTexts(a.textRef(), b.textRef());
    default: {
        const int c = a.byteView().compare(b.byteView());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}
