#pragma once

#include <QString>
#include <QStringView>

// Fixed-decimal arithmetic of the table store. A written value is first taken to four decimals (nearest,
// ties to even) and then rounded half away from zero to the field's decimals; it is held scaled by
// 10^decimals in a 64-bit integer.
namespace Decimal {

// Reads a decimal text ("-12,345", "1.5e3") with the given separator; false when it is not a number or
// does not fit.
bool fromText(QStringView text, QChar separator, int scale, qint64 &scaled);
bool fromText(const char *text, qsizetype length, int scale, qint64 &scaled);
// A double through its shortest exact decimal form.
bool fromDouble(double value, int scale, qint64 &scaled);
// The decimal text, with the trailing zeros of the fraction removed when trim is set.
QString toText(qint64 scaled, int scale, QChar separator, bool trim);
double toDouble(qint64 scaled, int scale);
// Nearest integer, ties to even.
qint64 toInteger(qint64 scaled, int scale);

} // namespace Decimal
