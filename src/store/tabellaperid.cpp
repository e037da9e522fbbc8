/*
 * Loads a table file and makes an index on IDUNICO current, so that its rows can be looked up by
 * id.
 */
#include "tabellaperid.h"

#include "platform/dataset/clientdataset.h"

#include <QDir>

void ApriTabellaPerId(ClientDataSet &ds, const QString &cArchivioPath, const QString &cFile)
{
    ds.loadFromFile(QDir(cArchivioPath).filePath(cFile));
    IndicizzaPerId(ds);
}

void IndicizzaPerId(ClientDataSet &ds)
{
    ds.addIndex(QStringLiteral("CodIndex"), QStringLiteral("IDUNICO"));
    ds.setIndexName(QStringLiteral("CodIndex"));
}
