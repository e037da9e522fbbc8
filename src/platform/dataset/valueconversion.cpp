/*
 * Converts values to and from the cells of a field, whose definition decides the stored form:
 * integers, booleans, dates (as Julian days) and scaled decimals are signed integers, floats are
 * doubles, and the rest is text or bytes. On the way in, fromVariant picks the converter by the
 * type the variant holds; on the way out, each reader turns a null cell into zero, false or an
 * empty value. What cannot be parsed or does not fit throws a DataSetError, while texts too long
 * for their field are cut and fractions are rounded for integer fields. Numbers and dates written
 * as text follow the current format settings, so the same cell can read differently once these
 * change.
 */
#include "valueconversion.h"

#include "dataseterror.h"
#include "decimal.h"
#include "platform/core/formatsettings.h"

#include <cmath>
#include <limits>

namespace ValueConversion {

namespace {

[[noreturn]] void invalidValue(const FieldDef &def, const QString &value)
{
    throw DataSetError(
        QStringLiteral("\"%1\" non è un valore valido per il campo %2 (%3).").arg(value, def.name, typeName(def.type)));
}

[[noreturn]] void cannotConvert(const FieldDef &def, const QString &what)
{
    throw DataSetError(QStringLiteral("Il campo %1 (%2) non si può leggere o scrivere come %3.")
                           .arg(def.name, typeName(def.type), what));
}

// The cell is 64 bits wide, so the 32-bit range of integer fields has to be kept here: 2147483648
// is refused.
qint64 checkedInt32(const FieldDef &def, qint64 value)
{
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        invalidValue(def, QString::number(value));
    return value;
}

QString floatText(double value)
{
    // 15 significant digits hide the binary noise of a double: 0.1 + 0.2 is written 0.3, not
    // 0.30000000000000004.
    QString s = QString::number(value, 'g', 15);
    s.replace(u'.', FormatSettings::current().decimalSeparator);
    return s;
}

bool parseFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    const QChar sep = FormatSettings::current().decimalSeparator;
    if (sep != u'.')
        t.replace(sep, u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The digits of a written number that carry its value: no sign, exponent, leading or trailing zeros.
int significantDigits(const QString &text)
{
    QStringView mantissa = QStringView(text).trimmed();
    // The exponent moves the point without adding precision: "1.5e10" has two significant digits.
    if (const qsizetype e = mantissa.indexOf(u'e', 0, Qt::CaseInsensitive); e >= 0)
        mantissa.truncate(e);
    int digits = 0; // from the first digit that is not 0
    int significant = 0; // up to the last that counts: trailing zeros of the fraction do not
    bool fraction = false;
    for (const QChar c : mantissa) {
        if (c == u'.' || c == FormatSettings::current().decimalSeparator) {
            fraction = true;
            continue;
        }
        if (!c.isDigit() || (digits == 0 && c == u'0'))
            continue;
        ++digits;
        // A zero of the fraction counts only once a later digit other than 0 takes it in: "1.05"
        // gives 3 and "1.50" gives 2. Zeros before the point count at once, so "1200" gives 4.
        if (c != u'0' || !fraction)
            significant = digits;
    }
    return significant;
}

// The whole trimmed text must be an integer: "12.0" fails, and so does a number beyond 64 bits.
bool parseInteger(const QString &text, qint64 &value)
{
    bool ok = false;
    value = text.trimmed().toLongLong(&ok);
    return ok;
}

// Day 0 of dates held as floating-point numbers. Date cells hold Julian days instead, so this is
// added or subtracted whenever a date passes between the two: day 2 is 1 January 1900.
const qint64 dateTimeEpoch = QDate(1899, 12, 30).toJulianDay();

} // namespace

// A double gives back any decimal of up to 15 significant digits, but not every longer one:
// 9007199254740993 has 16 and would be kept as 9007199254740992. Such a text is refused instead of
// silently changed.
void checkSignificantDigits(const FieldDef &def, const QString &value)
{
    if ((def.type == ftFloat || def.type == ftBCD) && significantDigits(value) > 15)
        throw DataSetError(
            QStringLiteral("Il valore \"%1\" del campo %2 ha più di 15 cifre significative: non può essere "
                           "conservato esattamente.")
                .arg(value.trimmed(), def.name));
}

QString typeName(FieldType type)
{
    switch (type) {
    case ftInteger:
        return QStringLiteral("intero");
    case ftAutoInc:
        return QStringLiteral("contatore");
    case ftWideString:
    case ftString:
        return QStringLiteral("testo");
    case ftBCD:
        return QStringLiteral("decimale");
    case ftFloat:
        return QStringLiteral("numero");
    case ftBoolean:
        return QStringLiteral("sì/no");
    case ftDate:
        return QStringLiteral("data");
    case ftMemo:
    case ftWideMemo:
        return QStringLiteral("memo");
    case ftBlob:
        return QStringLiteral("binario");
    case ftGraphic:
        return QStringLiteral("immagine");
    default:
        return QStringLiteral("sconosciuto");
    }
}

// Sizes are in UTF-16 units, and a size of 0 means no limit. Memos are not cut, whatever their
// size, and a cell that holds no text passes through unchanged.
Cell fitted(const FieldDef &def, Cell value)
{
    if ((def.type == ftString || def.type == ftWideString) && def.size > 0) {
        if (QString *s = std::get_if<QString>(&value); s && s->size() > def.size)
            s->truncate(def.size);
    }
    return value;
}

Cell fromInteger(const FieldDef &def, qint64 value)
{
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
        return checkedInt32(def, value);
    case ftBCD: {
        const int scale = bcdScale(def.size);
        // Tested by division before multiplying, because signed overflow is undefined. With a
        // scale of 2, 12 is stored as 1200 and the largest value accepted is 92233720368547758.
        if (std::abs(value) > std::numeric_limits<qint64>::max() / powerOfTen(scale))
            invalidValue(def, QString::number(value));
        return value * powerOfTen(scale);
    }
    case ftFloat:
        return double(value);
    case ftBoolean:
        return qint64(value != 0);
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        return fitted(def, QString::number(value));
    default:
        cannotConvert(def, QStringLiteral("intero"));
    }
}

Cell fromFloat(const FieldDef &def, double value)
{
    // NaN and infinity are stopped here for every field type: converting them to an integer below
    // would be undefined.
    if (!std::isfinite(value))
        invalidValue(def, QString::number(value));
    switch (def.type) {
    case ftInteger:
    case ftAutoInc: {
        // The range is tested after rounding, so 2147483647.4 still fits. In the default rounding
        // mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
        const double r = std::nearbyint(value);
        if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
            invalidValue(def, floatText(value));
        return qint64(r);
    }
    case ftBCD: {
        qint64 scaled = 0;
        if (!Decimal::fromDouble(value, bcdScale(def.size), scaled))
            invalidValue(def, floatText(value));
        return scaled;
    }
    case ftFloat:
        return value;
    case ftBoolean:
        return qint64(value != 0);
    case ftDate:
        if (!(value > -693593.0 && value < 2958466.0)) // years 1 to 9999
            invalidValue(def, floatText(value));
        // The floor drops the time of day: 2.75 is day 2, 1 January 1900. toDate does the same for
        // float fields, so both name the same day.
        return qint64(std::floor(value)) + dateTimeEpoch;
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        return fitted(def, floatText(value));
    default:
        cannotConvert(def, QStringLiteral("numero"));
    }
}

Cell fromBoolean(const FieldDef &def, bool value)
{
    switch (def.type) {
    case ftBoolean:
    case ftInteger:
        return qint64(value);
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        // These words stay the same whatever the format settings, and fromString and toBoolean
        // read them back.
        return fitted(def, value ? QStringLiteral("True") : QStringLiteral("False"));
    default:
        cannotConvert(def, QStringLiteral("sì/no"));
    }
}

Cell fromDate(const FieldDef &def, const QDate &value)
{
    // An invalid date clears the field instead of raising an error.
    if (!value.isValid())
        return Cell();
    // Dates are kept within the years the packets can write.
    if (value.year() < 1 || value.year() > 9999)
        invalidValue(def, value.toString(Qt::ISODate));
    switch (def.type) {
    case ftDate:
        return qint64(value.toJulianDay());
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        return fitted(def, value.toString(FormatSettings::current().shortDateFormat));
    case ftFloat:
        return double(value.toJulianDay() - dateTimeEpoch);
    default:
        cannotConvert(def, QStringLiteral("data"));
    }
}

Cell fromBytes(const FieldDef &def, const QByteArray &value)
{
    switch (def.type) {
    case ftBlob:
    case ftGraphic:
        return value;
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        // Bytes are taken as UTF-8 here, as toBytes writes texts; strings put into binary fields
        // use Latin-1 instead.
        return fitted(def, QString::fromUtf8(value));
    default:
        cannotConvert(def, QStringLiteral("binario"));
    }
}

Cell fromString(const FieldDef &def, const QString &value)
{
    switch (def.type) {
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo:
        return fitted(def, value);
    case ftBlob:
    case ftGraphic:
        // One byte per character, the reverse of toString for these types, so any bytes survive
        // the round trip through a string. Characters above U+00FF do not.
        return value.toLatin1();
    default:
        break;
    }
    // Text and binary fields have already returned, so blanks are kept there; for the other types
    // a blank text means null.
    if (value.trimmed().isEmpty())
        return Cell();
    switch (def.type) {
    case ftInteger:
    case ftAutoInc: {
        qint64 v = 0;
        if (!parseInteger(value, v))
            invalidValue(def, value);
        return checkedInt32(def, v);
    }
    case ftBCD: {
        qint64 scaled = 0;
        const int scale = bcdScale(def.size);
        // The configured separator is tried first and the point only when that fails, so a text
        // readable both ways follows the settings.
        if (!Decimal::fromText(value, FormatSettings::current().decimalSeparator, scale, scaled)
            && !Decimal::fromText(value, u'.', scale, scaled))
            invalidValue(def, value);
        return scaled;
    }
    case ftFloat: {
        double v = 0;
        if (!parseFloat(value, v))
            invalidValue(def, value);
        // Called after parsing, so a text that is not a number gets the invalid value message and
        // not the one about digits.
        checkSignificantDigits(def, value);
        return v;
    }
    case ftBoolean: {
        const QString t = value.trimmed();
        // Only the two words are accepted, in any case: "1" and "0" are refused.
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return qint64(1);
        if (t.compare(u"false", Qt::CaseInsensitive) == 0)
            return qint64(0);
        invalidValue(def, value);
    }
    case ftDate: {
        const QString t = value.trimmed();
        // The first format that gives a valid date wins, so the order matters: "03/04/2024" is 4
        // March if the settings put the month first, and otherwise 3 April by day and month. The
        // ISO form comes last.
        QDate d = QDate::fromString(t, FormatSettings::current().shortDateFormat);
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(t, Qt::ISODate);
        if (!d.isValid())
            invalidValue(def, value);
        return qint64(d.toJulianDay());
    }
    default:
        invalidValue(def, value);
    }
}

Cell fromVariant(const FieldDef &def, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Cell();
    switch (value.typeId()) {
    case QMetaType::QString:
        return fromString(def, value.toString());
    case QMetaType::Bool:
        return fromBoolean(def, value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return fromInteger(def, value.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Above 9223372036854775807 the conversion to a signed integer would wrap to a negative
        // number.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            invalidValue(def, value.toString());
        return fromInteger(def, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return fromFloat(def, value.toDouble());
    case QMetaType::QDate:
        return fromDate(def, value.toDate());
    case QMetaType::QDateTime:
        // The time of day is dropped, and the date is the one in the value's own time zone.
        return fromDate(def, value.toDateTime().date());
    case QMetaType::QByteArray:
        return fromBytes(def, value.toByteArray());
    default:
        // Types without a case of their own go through their text, and so must be written in a
        // form fromString accepts for the field.
        if (value.canConvert<QString>())
            return fromString(def, value.toString());
        cannotConvert(def, QString::fromLatin1(value.typeName()));
    }
}

QString toString(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return QString();
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
        return QString::number(cell.integer());
    case ftBCD:
        return Decimal::toText(cell.integer(), bcdScale(def.size), FormatSettings::current().decimalSeparator, true);
    case ftFloat:
        return floatText(cell.real());
    case ftBoolean:
        return cell.integer() ? QStringLiteral("True") : QStringLiteral("False");
    case ftDate:
        return QDate::fromJulianDay(cell.integer()).toString(FormatSettings::current().shortDateFormat);
    case ftBlob:
    case ftGraphic:
        return QString::fromLatin1(cell.byteView());
    default:
        return cell.text();
    }
}

qint64 toInteger(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return 0;
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
    case ftBoolean:
        return cell.integer();
    case ftBCD:
        return Decimal::toInteger(cell.integer(), bcdScale(def.size));
    case ftFloat: {
        const double r = std::nearbyint(cell.real());
        // The largest qint64 has no exact double and rounds up to 2^63, which is already out of
        // range, hence the strict comparison. Written as a negated condition, the test also
        // refuses NaN.
        if (!(r >= double(std::numeric_limits<qint64>::min()) && r < double(std::numeric_limits<qint64>::max())))
            invalidValue(def, floatText(cell.real()));
        return qint64(r);
    }
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo: {
        const QString &s = cell.text();
        qint64 v = 0;
        if (s.trimmed().isEmpty())
            return 0;
        // A text must be a whole number: "12.5" is refused here, while a float field holding 12.5
        // is rounded to 12.
        if (!parseInteger(s, v))
            invalidValue(def, s);
        return v;
    }
    default:
        cannotConvert(def, QStringLiteral("intero"));
    }
}

double toFloat(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return 0;
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
    case ftBoolean:
        return double(cell.integer());
    case ftBCD:
        return Decimal::toDouble(cell.integer(), bcdScale(def.size));
    case ftFloat:
        return cell.real();
    case ftDate:
        // The reverse of fromFloat for dates: the cell of 1 January 1900 gives 2.0.
        return double(cell.integer() - dateTimeEpoch);
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo: {
        const QString &s = cell.text();
        double v = 0;
        if (s.trimmed().isEmpty())
            return 0;
        if (!parseFloat(s, v))
            invalidValue(def, s);
        return v;
    }
    default:
        cannotConvert(def, QStringLiteral("numero"));
    }
}

bool toBoolean(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return false;
    switch (def.type) {
    case ftBoolean:
    case ftInteger:
    case ftAutoInc:
    // The scaled integer is 0 exactly when the decimal is, so the scale is not needed: 0.01 at a
    // scale of 2 is held as 1 and is true.
    case ftBCD:
        return cell.integer() != 0;
    case ftFloat:
        return cell.real() != 0;
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo: {
        const QString t = cell.text().trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (t.isEmpty() || t.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
        invalidValue(def, t);
    }
    default:
        cannotConvert(def, QStringLiteral("sì/no"));
    }
}

QDate toDate(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return QDate();
    switch (def.type) {
    case ftDate:
        return QDate::fromJulianDay(cell.integer());
    case ftFloat:
        return QDate::fromJulianDay(qint64(std::floor(cell.real())) + dateTimeEpoch);
    case ftWideString:
    case ftString:
    case ftMemo:
    case ftWideMemo: {
        const QString &s = cell.text();
        if (s.trimmed().isEmpty())
            return QDate();
        // Read through a temporary date definition, so a text field accepts the same formats as a
        // date field and errors still carry its name. Blank text has returned above, so fromString
        // either gives an integer or throws, and the get cannot fail.
        return QDate::fromJulianDay(std::get<qint64>(fromString(FieldDef {def.name, ftDate, 0}, s)));
    }
    default:
        cannotConvert(def, QStringLiteral("data"));
    }
}

QByteArray toBytes(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return QByteArray();
    // Chosen by what the cell holds, not by the field type. Numbers, booleans and dates take the
    // form toString gives them, separator and date format included.
    if (cell.isBytes())
        return cell.bytes();
    if (cell.isText())
        return cell.text().toUtf8();
    return toString(def, cell).toUtf8();
}

QVariant toVariant(const FieldDef &def, const CellView &cell)
{
    if (cell.isNull())
        return QVariant();
    switch (def.type) {
    case ftInteger:
    case ftAutoInc:
        // The narrowing relies on the 32-bit range that checkedInt32 keeps when values are stored.
        return int(cell.integer());
    case ftBCD:
        // A double carries about 15 digits, so a longer decimal loses its last ones here, while
        // toString works from the scaled integer.
        return Decimal::toDouble(cell.integer(), bcdScale(def.size));
    case ftFloat:
        return cell.real();
    case ftBoolean:
        return cell.integer() != 0;
    case ftDate:
        return QDate::fromJulianDay(cell.integer());
    case ftBlob:
    case ftGraphic:
        return cell.bytes();
    default:
        return cell.text();
    }
}

} // namespace ValueConversion
