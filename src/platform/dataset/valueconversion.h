#pragma once

#include "cell.h"
#include "tabledata.h"

#include <QDate>
#include <QVariant>

// Conversions between stored values and the typed forms callers read and write. Failures raise
// DataSetError naming the field.
namespace ValueConversion {

Cell fromInteger(const FieldDef &def, qint64 value);
Cell fromFloat(const FieldDef &def, double value);
Cell fromBoolean(const FieldDef &def, bool value);
Cell fromDate(const FieldDef &def, const QDate &value);
Cell fromBytes(const FieldDef &def, const QByteArray &value);
// Texts are read with the program's decimal separator (a "." is accepted as well) and date format.
Cell fromString(const FieldDef &def, const QString &value);
Cell fromVariant(const FieldDef &def, const QVariant &value);
// Cuts a text to the field's width.
Cell fitted(const FieldDef &def, Cell value);

QString toString(const FieldDef &def, const CellView &cell);
qint64 toInteger(const FieldDef &def, const CellView &cell);
double toFloat(const FieldDef &def, const CellView &cell);
bool toBoolean(const FieldDef &def, const CellView &cell);
QDate toDate(const FieldDef &def, const CellView &cell);
QByteArray toBytes(const FieldDef &def, const CellView &cell);
QVariant toVariant(const FieldDef &def, const CellView &cell);

QString typeName(FieldType type);
// A number typed with more than 15 significant digits is refused (DataSetError): it is computed, shown and
// printed as a double, and beyond them the cents of a large amount would change. Other types pass.
void checkSignificantDigits(const FieldDef &def, const QString &value);

} // namespace ValueConversion
