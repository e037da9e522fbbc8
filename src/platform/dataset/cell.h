#pragma once

#include "fieldtype.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <variant>

// One stored value. Integers, auto-increments, booleans (0/1), dates (Julian day) and fixed decimals
// (scaled by 10^decimals) are held as qint64, floats as double, every text type as QString and blobs as
// QByteArray; monostate is null.
using Cell = std::variant<std::monostate, qint64, double, QString, QByteArray>;

inline bool isNullCell(const Cell &c)
{
    return c.index() == 0;
}

// The one order of texts, the way a person reads an Italian list, the same on every machine: letters without
// regard to accents and case first ("D'Amico", "de Angelis", "Dell'Orto", "Éboli"), then accents, then case
// (upper first: "Bianchi", "bianchi"), then the character codes. Only identical texts compare equal.
int compareTexts(QStringView a, QStringView b);

// The one ordering rule of keys, ranges, searches and filters: null sorts before every value; texts by
// compareTexts, numbers, dates and booleans by value, blobs bytewise. Equality is exact.
int compareCells(const Cell &a, const Cell &b);

// Decimals of a fixed-decimal field are its size; since every value is first taken to four decimals,
// more than four add nothing and are held as four.
inline int bcdScale(int size)
{
    return size < 0 ? 0 : (size > 4 ? 4 : size);
}

// 10^n for n in 0..18.
qint64 powerOfTen(int n);

// Storage kind of each field type.
enum class CellKind { Integer, Float, Text, Bytes };
CellKind cellKind(FieldType type);
