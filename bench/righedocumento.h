#pragma once

#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"

#include <QDir>
#include <functional>

// Appends rows to a table file of a working folder, filled by row(dataSet, index), and writes it back as
// the creators do.
inline void appendRows(
    const QString &work, DocTable table, int rows, const std::function<void(ClientDataSet &, int)> &row)
{
    const QString path = QDir(work).filePath(layoutOf(table).fileName);
    ClientDataSet d;
    d.loadFromFile(path);
    for (int r = 0; r < rows; ++r) {
        d.append();
        row(d, r);
        d.post();
    }
    d.saveToFile(path, PacketFormat::XmlUtf8);
}

// An empty professionals archive, which the tables of a new document are created from.
inline void writeProfessionalsArchive(const QString &path)
{
    ClientDataSet archive;
    archive.addField("IDUNICO", ftAutoInc);
    archive.addField("COGNOME-RAGSOC", ftWideString, 60);
    archive.addField("NOME", ftWideString, 60);
    archive.createDataSet();
    archive.saveToFile(path);
}
