/*
 * Holds a document's state from before a batch change and restores it if the change fails.
 * Construction must come before the change, since it copies the rows and side files as they stand.
 * While the change runs, written and set-aside file names are collected, and annulla works from
 * those lists. The document must outlive the object, which keeps plain pointers to its tables.
 */
#include "store/ripristinopratica.h"

#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "store/documentopratica.h"
#include "store/righepratica.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

RipristinoPratica::RipristinoPratica(DocumentoPratica &d, const QString &cCartellaAccantonati)
    : m_cArchivio(d.cArchivioPath)
    , m_cAccantonati(QDir(cCartellaAccantonati).filePath(QStringLiteral(".rimossi")))
{
    for (ClientDataSet *t : d.tabelleFinestra()) {
        if (t->isActive())
            m_righe.emplace_back(t, t->snapshotRows());
    }
    for (DocTable t : {DocTable::STABILI, DocTable::VALORIMEDI, DocTable::AGGIUSTAMENTISAGGI}) {
        const QString cFile = d.percorsoFile(t);
        QFile f(cFile);
        // An empty optional differs from an empty array: a side file of zero bytes is written
        // back, not removed.
        std::optional<QByteArray> contenuto;
        if (f.open(QIODevice::ReadOnly))
            contenuto = f.readAll();
        m_laterali.emplace_back(cFile, contenuto);
    }
}

void RipristinoPratica::scritto(const QString &cFile)
{
    m_scritti << cFile;
}

void RipristinoPratica::accantona(const QString &cNome)
{
    QDir().mkpath(m_cAccantonati);
    if (!QFile::rename(QDir(m_cArchivio).filePath(cNome), QDir(m_cAccantonati).filePath(cNome)))
        throw ValtorError(QStringLiteral("Impossibile sostituire il file \"%1\" del documento.").arg(cNome));
    // Recorded only after the rename succeeded, so annulla moves back just the files that really
    // left the folder.
    m_accantonati << cNome;
}

void RipristinoPratica::rimuovi(const QString &cCodice)
{
    const QDir cartella(m_cArchivio);
    for (const QString &cNome : cartella.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (cNome.startsWith(cCodice))
            accantona(cNome);
    }
}

void RipristinoPratica::rimuoviRiga(const QString &cCodice, qint64 nId)
{
    for (const QString &cFile : FileDellaRiga(m_cArchivio, cCodice, nId))
        accantona(QFileInfo(cFile).fileName());
}

void RipristinoPratica::annulla()
{
    for (auto &[t, s] : m_righe)
        t->restoreRows(s);
    for (const auto &[cFile, contenuto] : m_laterali) {
        if (!contenuto) {
            QFile::remove(cFile);
            continue;
        }
        try {
            FileReplacement::writeFile(cFile, *contenuto);
        } catch (const ValtorError &) {
            // The undo goes on: the other tables and files still go back.
        }
    }
    // Written files go first: one may bear the name of a file set aside, and QFile::rename refuses
    // to replace an existing file.
    for (const QString &cFile : std::as_const(m_scritti))
        QFile::remove(cFile);
    const QDir cartella(m_cArchivio);
    for (const QString &cNome : std::as_const(m_accantonati))
        QFile::rename(QDir(m_cAccantonati).filePath(cNome), cartella.filePath(cNome));
}
