#pragma once

#include "common/configurazione.h"
#include "platform/dataset/clientdataset.h"
#include "store/tablelayout.h"

#include <QDir>
#include <functional>

// The folders of a benchmark's document under root: "system" (with its report templates), "temp" and "work".
// The configuration points at the first two; the working folder is returned.
inline QString prepareFolders(const QDir &root, Configurazione &config)
{
    for (const char *folder : {"system/PERIZIE", "temp", "work"})
        root.mkpath(QLatin1String(folder));
    config.cSystemPath = root.filePath("system");
    config.cTempPath = root.filePath("temp");
    return root.filePath("work");
}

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

// The system folder a document is created from and upgraded with: the professionals archive, 60 levels of the
// market-comparison characteristics and a report template of 40 nodes.
inline void writeSystemFolder(const QDir &root)
{
    writeProfessionalsArchive(root.filePath("system/PROFESSIONISTI.CDS"));

    ClientDataSet levels;
    defineFields(levels, layoutOf(DocTable::VALORICARATTERISTICHE), TableLayout::Form::Created);
    levels.createDataSet();
    for (int r = 0; r < 60; ++r) {
        levels.append();
        levels.fieldByName("TIPO").setAsInteger(r % 10 + 1);
        levels.fieldByName("ORDINE").setAsInteger(r);
        levels.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Livello %1 più alto").arg(r));
        levels.fieldByName("VALORE").setAsFloat(r / 2.0);
        levels.post();
    }
    levels.saveToFile(root.filePath("system/VALORICARATTERISTICHE.CDS"));

    ClientDataSet tree;
    defineFields(tree, layoutOf(DocTable::PERIZIA), TableLayout::Form::Created);
    tree.createDataSet();
    for (int r = 0; r < 40; ++r) {
        tree.append();
        tree.fieldByName("PADRE").setAsInteger(r == 0 ? 0 : r < 10 ? 1 : r / 4);
        tree.fieldByName("ORDINE").setAsInteger(r);
        tree.fieldByName("TIPONODO").setAsInteger(r < 10 ? 0 : 1);
        tree.fieldByName("DESCRIZIONE").setAsString(QStringLiteral("Capitolo %1: identificazione dei beni").arg(r));
        tree.fieldByName("TESTO").setAsString(
            QStringLiteral("{\\rtf1\\ansi Il sottoscritto perito, ricevuto l'incarico, ha eseguito il sopralluogo "
                           "in data $DATASOPRALLUOGO$ presso l'immobile.\\par}"));
        tree.fieldByName("DASTAMPARE").setAsBoolean(true);
        tree.post();
    }
    tree.saveToFile(root.filePath("system/PERIZIE/RELAZIONE STANDARD.XML"));
}
