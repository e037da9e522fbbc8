#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>

// Conversions between numbers, dates and Italian text. Separators come from FormatSettings::current().

// Numbers

// True when the text reads as a floating-point number (blanks around it, a sign, the decimal separator and
// an exponent allowed); with lTogliMigliaia every thousands separator is removed first.
bool IsNumero(const QString &cTesto, bool lTogliMigliaia);

// Reads a number typed or stored as text: leading signs, blanks and brackets, swapped separators, stray
// characters; an empty result reads as 0.
double NumeroDaTestoTollerante(const QString &cTesto);
// The same, truncated towards zero.
qint64 InteroDaTestoTollerante(const QString &cTesto);

// Drops the trailing zeros of the decimal part, then a separator left at the end.
QString TogliZeriDecimali(const QString &cTesto);

// Half away from zero to nDecimali (negative: tens, hundreds, ...), after fixing the value to four
// decimals; the result carries at most four decimals.
double Arrotonda(double nValore, int nDecimali);
// Half away from zero on the exact product, without the fixing step.
double ArrotondaSemplice(double nValore, int nDecimali);

// The number with thousands separators and exactly nDecimali decimals, from its 18 significant digits.
QString FormattaNumero(double nValore, int nDecimali);
// The number in its general form: up to 15 significant digits, no thousands separators.
QString FormattaGenerale(double nValore);

// Italian words of 1..999, joined without blanks; empty for 0 or less.
QString CentinaiaInLettere(int n);
// The amount in Italian words with its cents as "/cc".
QString NumeroInLettere(double nImporto, bool lZeroCentesimi, bool lSpaziato);
// The words of an amount printed beside its figure: NumeroInLettere with the cents always written, and
// "zero/00" for nothing, so that "(euro …)" never stands empty.
QString ImportoInLettere(double nImporto);

qint64 MassimoComuneDivisore(qint64 a, qint64 b);
// "n/d" of a decimal number; "0" when the numerator is not positive.
QString FrazioneDaDecimale(double nValore);

// Empty for 0; with lEuro "€ " and two decimals, otherwise the general form.
QString TestoEuro(double nValore, bool lEuro);

// nCifre binary digits (at most 32), most significant first.
QString BinarioDaIntero(qint64 nValore, int nCifre);

// a.b.c read as a x 10000 + b x 100 + c; 0 when the text has fewer than two dots or a part is not a whole number.
qint64 VersioneNumerica(const QString &cVersione);
// Compares two dotted version texts number by number (missing parts count 0): -1, 0 or 1.
int ConfrontaVersioni(const QString &cVersione1, const QString &cVersione2);

// Dates. The zero date (30 December 1899) and a null date both stand for "no date".

bool IsData(const QString &cTesto);
QString NomeMese(int nMese);
// "1° marzo 2015", "12 marzo 2015"; empty for the zero date.
QString DataEstesa(const QDate &dData);
// "2015.03.05"; empty for dates at or before the zero date.
QString DataOrdinabile(const QDate &dData);
// Whole months between two dates, in either order; a remainder of more than 15 days counts as a month.
int MesiTraDate(const QDate &dData1, const QDate &dData2);
