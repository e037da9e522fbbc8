#pragma once

#include "platform/dataset/clientdataset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class DocumentoPratica;

// What a batch change of a document changed, taken back when it fails: the window tables' rows, the side
// tables' bytes, the files it wrote and the ones it removed (moved aside into a folder of the caller's, which
// the caller removes once the change is through).
class RipristinoPratica {
public:
    RipristinoPratica(DocumentoPratica &d, const QString &cCartellaAccantonati);

    // A file the change wrote: removed by annulla.
    void scritto(const QString &cFile);
    // Every file of the working folder whose name starts with the code, moved aside; throws when one cannot be.
    void rimuovi(const QString &cCodice);
    // The files of one row (code and id), moved aside; throws when one cannot be.
    void rimuoviRiga(const QString &cCodice, qint64 nId);
    // Puts back every row, side table and file as it was.
    void annulla();

private:
    void accantona(const QString &cNome);

    QString m_cArchivio;
    QString m_cAccantonati;
    std::vector<std::pair<ClientDataSet *, RowsSnapshot>> m_righe;
    std::vector<std::pair<QString, std::optional<QByteArray>>> m_laterali;
    QStringList m_scritti;
    QStringList m_accantonati;
};
