#pragma once

#include "datasources.h"
#include "platform/dataset/clientdataset.h"

// Writes the shipped folders of a manifest as real table files of our engine.
class DataGenerator {
public:
    // dataDir holds the manifest's sources; the folders are written under outputDir.
    DataGenerator(const QString &dataDir, const QString &outputDir);

    // Packet form of the table files; the report templates keep their own (XML in UTF-8), since the
    // start-up upgrades rewrite them as XML.
    void setSystemFormat(PacketFormat format) { m_systemFormat = format; }

    void generate(const Manifest &manifest);
    void writeTable(const TableSpec &table, const QString &path);

private:
    void fillFromCsv(ClientDataSet &ds, const TableSpec &table);
    void fillFromTree(ClientDataSet &ds, const TableSpec &table);

    QString m_dataDir;
    QString m_outputDir;
    PacketFormat m_systemFormat = PacketFormat::Binary;
};
