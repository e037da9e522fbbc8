/*
 * Converts variants to a boolean, a whole number or a floating-point number according to the type
 * they hold. Null is settled first, then the numeric types are read directly, and only the boolean
 * and whole-number conversions go on to the variant's text. The text comes from testoDi, so it
 * follows the current short date format.
 */
#include "varianti.h"

#include "numeri_date.h"
#include "platform/core/formatsettings.h"
#include "platform/core/valtorerror.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

bool isNullo(const QVariant &valore)
{
    return !valore.isValid() || valore.isNull();
}

bool isReale(const QVariant &valore)
{
    const int tipo = valore.typeId();
    return tipo == QMetaType::Double || tipo == QMetaType::Float;
}

// Bool is not counted as a whole number, so VariantInIntero reads a boolean through its text.
bool isIntero(const QVariant &valore)
{
    switch (valore.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The variant's text as the program writes it: booleans as True/False, dates in the short date format.
QString testoDi(const QVariant &valore)
{
    switch (valore.typeId()) {
    case QMetaType::Bool:
        return valore.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return valore.toDate().toString(FormatSettings::current().shortDateFormat);
    case QMetaType::QDateTime:
        return valore.toDateTime().date().toString(FormatSettings::current().shortDateFormat);
    default:
        return valore.toString();
    }
}

} // namespace

bool VariantInBooleano(const QVariant &valore)
{
    if (isNullo(valore))
        return false;
    if (valore.typeId() == QMetaType::Bool)
        return valore.toBool();
    // The value is compared untruncated: 0.5 is true here, although VariantInIntero gives 0 for
    // it.
    if (isReale(valore))
        return valore.toDouble() != 0;
    if (isIntero(valore))
        return valore.toLongLong() != 0;
    const QString testo = testoDi(valore).trimmed();
    if (testo.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (testo.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (IsNumero(testo, false))
        return NumeroDaTestoTollerante(testo) != 0;
    throw ValtorError(QStringLiteral("Impossibile convertire \"%1\" in un valore vero o falso").arg(testo));
}

qint64 VariantInIntero(const QVariant &valore)
{
    if (isNullo(valore))
        return 0;
    // Numbers are taken as they are: their text would lose an exponent.
    if (isIntero(valore))
        return valore.toLongLong();
    if (isReale(valore)) {
        const double numero = std::trunc(valore.toDouble());
        // The limit lies just below the largest qint64, about 9.22e18, because casting a larger
        // double is undefined. Infinity, NaN and values beyond the limit give 0; -2.7 has already
        // become -2.
        return std::isfinite(numero) && std::fabs(numero) < 9.2e18 ? qint64(numero) : 0;
    }
    return InteroDaTestoTollerante(testoDi(valore));
}

double VariantInReale(const QVariant &valore)
{
    // Whole numbers and texts are not converted: a variant holding the integer 5 gives 0, one
    // holding the double 5.0 gives 5.
    if (isNullo(valore) || !isReale(valore))
        return 0;
    return valore.toDouble();
}
