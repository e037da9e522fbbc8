#pragma once

#include <QString>

class ClientDataSet;

// A table file of the working folder ("IMMOBILI.XML") loaded into ds, its current index CodIndex on IDUNICO:
// its rows are found by id with findKey.
void ApriTabellaPerId(ClientDataSet &ds, const QString &cArchivioPath, const QString &cFile);
// The same index made current on a table already loaded.
void IndicizzaPerId(ClientDataSet &ds);
