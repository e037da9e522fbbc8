#pragma once

#include "platform/dataset/clientdataset.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

// Small helpers of the dataset tests.
namespace datasettest {

// Appends and posts one row: pairs of field name and value.
inline void addRow(ClientDataSet &ds, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    ds.append();
    for (const auto &[name, value] : values)
        ds.fieldByName(QString::fromLatin1(name)).setValue(value);
    ds.post();
}

// The values of one field walking the cursor from the first row, joined by ",".
inline QString column(ClientDataSet &ds, const QString &field)
{
    QStringList values;
    for (ds.first(); !ds.eof(); ds.next())
        values << (ds.fieldByName(field).isNull() ? QStringLiteral("null") : ds.fieldByName(field).asString());
    return values.join(u',');
}

} // namespace datasettest
