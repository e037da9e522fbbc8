#pragma once

#include "fieldtype.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <variant>

// One value held apart from a table: an edit buffer, a key, a range bound. Integers, auto-increments,
// booleans (0/1), dates (Julian day) and fixed decimals (scaled by 10^decimals) are held as qint64, floats as
// double, every text type as QString and blobs as QByteArray; monostate is null.
using Cell = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNullCell(const Cell &c)
{
    return c.index() == 0;
}

// Storage kind of each field type, in the order of the alternatives of Cell after null.
enum class CellKind { Integer, Float, Text, Bytes };
CellKind cellKind(FieldType type);

// A text read in place: Latin-1 bytes or UTF-16 units.
struct TextRef {
    const void *data = nullptr;
    qsizetype size = 0;
    bool wide = true;

    TextRef() = default;
    TextRef(QStringView s)
        : data(s.utf16())
        , size(s.size())
        , wide(true)
    {
    }
    TextRef(QLatin1StringView s)
        : data(s.data())
        , size(s.size())
        , wide(false)
    {
    }
    const char16_t *utf16() const { return static_cast<const char16_t *>(data); }
    const char *latin1() const { return static_cast<const char *>(data); }
    QString toString() const;
    bool startsWith(const QString &prefix, Qt::CaseSensitivity cs) const;
    int compare(const QString &other, Qt::CaseSensitivity cs) const;
};

// A value read in place, from a stored row or from a Cell; valid while that row or cell is unchanged.
// Every reader of a value goes through it.
class CellView {
public:
    CellView() = default;
    CellView(const Cell &c);

    static CellView ofInteger(qint64 v)
    {
        CellView c;
        c.m_kind = IntegerKind;
        c.m_integer = v;
        return c;
    }
    static CellView ofFloat(double v)
    {
        CellView c;
        c.m_kind = FloatKind;
        c.m_float = v;
        return c;
    }
    static CellView ofText(TextRef t)
    {
        CellView c;
        c.m_kind = TextKind;
        c.m_wide = t.wide;
        c.m_size = t.size;
        c.m_data = t.data;
        return c;
    }
    static CellView ofBytes(QByteArrayView b)
    {
        CellView c;
        c.m_kind = BytesKind;
        c.m_size = b.size();
        c.m_data = b.data();
        return c;
    }

    // 0 null, 1 integer, 2 float, 3 text, 4 bytes: the alternative of Cell it stands for.
    int index() const { return m_kind; }
    bool isNull() const { return m_kind == NullKind; }
    bool isInteger() const { return m_kind == IntegerKind; }
    bool isFloat() const { return m_kind == FloatKind; }
    bool isText() const { return m_kind == TextKind; }
    bool isBytes() const { return m_kind == BytesKind; }

    qint64 integer() const { return m_integer; }
    double real() const { return m_float; }
    TextRef textRef() const
    {
        TextRef t;
        t.data = m_data;
        t.size = m_size;
        t.wide = m_wide;
        return t;
    }
    QByteArrayView byteView() const { return QByteArrayView(static_cast<const char *>(m_data), m_size); }
    // Copies (a text or blob of a Cell is shared, not copied).
    QString text() const;
    QByteArray bytes() const;
    Cell toCell() const;

private:
    enum Kind : quint8 { NullKind, IntegerKind, FloatKind, TextKind, BytesKind };
    Kind m_kind = NullKind;
    bool m_wide = true;
    union {
        qint64 m_integer = 0;
        double m_float;
        qsizetype m_size;
    };
    const void *m_data = nullptr;
    const void *m_owner = nullptr; // the Cell's own QString or QByteArray, shared by text() and bytes()
};

// The one order of texts, the way a person reads an Italian list, the same on every machine: letters without
// regard to accents and case first ("D'Amico", "de Angelis", "Dell'Orto", "Éboli"), then accents, then case
// (upper first: "Bianchi", "bianchi"), then the character codes. Only identical texts compare equal.
int compareTexts(TextRef a, TextRef b);
inline int compareTexts(QStringView a, QStringView b)
{
    return compareTexts(TextRef(a), TextRef(b));
}

// The first four first-level weights of a text, packed so that two texts whose prefixes differ compare as
// their prefixes do (equal prefixes decide nothing).
quint64 textSortPrefix(TextRef t);

// The one ordering rule of keys, ranges, searches and filters: null sorts before every value; texts by
// compareTexts, numbers, dates and booleans by value, blobs bytewise. Equality is exact.
int compareCells(const CellView &a, const CellView &b);

// Decimals of a fixed-decimal field are its size; since every value is first taken to four decimals,
// more than four add nothing and are held as four.
inline int bcdScale(int size)
{
    return size < 0 ? 0 : (size > 4 ? 4 : size);
}

// 10^n for n in 0..18.
qint64 powerOfTen(int n);
