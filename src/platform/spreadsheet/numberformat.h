#pragma once

#include <QString>

// A number as a cell shows it in its format code, with Italian separators ("1.234,50", "7,50%", "€ 12,00",
// dates as "31/12/2026"). An empty code stands for the built-in format of that number (0 is General).
QString formatNumber(double value, const QString &formatCode, int builtInFormat = 0);
// The general format: up to about ten significant digits, no thousands separator.
QString formatGeneral(double value);
