#pragma once

#include "platform/dataset/clientdataset.h"

#include <QHash>
#include <QString>
#include <memory>
#include <sys/types.h>

// Tables of a working folder read once while a document opens: the schema upgrades inspect them and the load
// that follows opens them, all on the same parse, as long as the file is the same one (device, inode, size,
// modification time), whoever wrote it. A reader that changes a table changes a copy of its own.
class TabelleLette {
public:
    // A dataset on the file's table; a missing or unreadable file raises the engine's error.
    std::unique_ptr<ClientDataSet> carica(const QString &cFile);
    // Opens the file's table in dataSet and gives it up: the last reader changes it in place.
    void apri(const QString &cFile, ClientDataSet &dataSet);
    // The file is about to change.
    void dimentica(const QString &cFile) { m_lette.remove(cFile); }

private:
    struct Identita {
        dev_t dispositivo;
        ino_t inode;
        off_t dimensione;
        qint64 secondi;
        qint64 nanosecondi;
        bool operator==(const Identita &) const = default;
    };
    struct Letta {
        Identita identita;
        SharedTable tabella;
    };
    static bool identitaDi(const QString &cFile, Identita &identita);

    QHash<QString, Letta> m_lette;
};
