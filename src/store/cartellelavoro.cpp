/*
 * Two in-memory sets of canonical folder paths, one for the numbered working folders and one for
 * the scratch folders, decide what may be deleted. A path enters a set when its folder is
 * registered or created and leaves it after the deletion, so a folder left by an earlier run is
 * refused. One mutex guards both sets and is not held during the file system work of a deletion.
 */
#include "store/cartellelavoro.h"

#include "common/file_cartelle.h"
#include "platform/core/valtorerror.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <cerrno>
#include <cstdlib>

namespace {

QSet<QString> &create()
{
    static QSet<QString> cartelle;
    return cartelle;
}

QSet<QString> &cartelleProgramma()
{
    static QSet<QString> cartelle;
    return cartelle;
}

QMutex &blocco()
{
    static QMutex mutex;
    return mutex;
}

bool soloCifre(const QString &nome)
{
    if (nome.isEmpty())
        return false;
    for (const QChar c : nome) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

void RegistraCartellaLavoro(const QString &cCartella)
{
    // canonicalFilePath is empty for a path that does not exist, so the folder has to be on disk
    // before it is registered.
    const QString canonico = QFileInfo(cCartella).canonicalFilePath();
    if (canonico.isEmpty())
        return;
    QMutexLocker lock(&blocco());
    create().insert(canonico);
}

bool CartellaLavoroEliminabile(const QString &cCartella, const QString &cTempPath)
{
    if (cCartella.isEmpty() || cTempPath.isEmpty())
        return false;
    const QFileInfo info(cCartella);
    if (info.isSymLink() || !info.isDir())
        return false;
    const QString canonico = info.canonicalFilePath();
    const QString temporanea = QDir(cTempPath).canonicalPath();
    if (canonico.isEmpty() || temporanea.isEmpty())
        return false;
    const QFileInfo canonicoInfo(canonico);
    // With a temporary folder /t, /t/1234 passes, while /t/1234/5 fails on its parent and /t/abc
    // on its name.
    if (canonicoInfo.absolutePath() != temporanea || !soloCifre(canonicoInfo.fileName()))
        return false;
    QMutexLocker lock(&blocco());
    return create().contains(canonico);
}

bool EliminaCartellaLavoro(const QString &cCartella, const QString &cTempPath)
{
    if (!CartellaLavoroEliminabile(cCartella, cTempPath))
        return false;
    // Taken before the deletion: afterwards the path would resolve to an empty string and the
    // entry would stay in the set.
    const QString canonico = QFileInfo(cCartella).canonicalFilePath();
    EliminaCartella(canonico, cTempPath);
    QMutexLocker lock(&blocco());
    create().remove(canonico);
    return true;
}

QString CreaCartellaProgramma(const QString &cTempPath)
{
    if (cTempPath.isEmpty() || !QFileInfo(cTempPath).isDir())
        throw ValtorError(
            QStringLiteral("La cartella temporanea \"%1\" non esiste.").arg(QDir::toNativeSeparators(cTempPath)));
    // mkdtemp overwrites the six X in this buffer, so it must be writable, and it holds the real
    // name afterwards.
    QByteArray modello = QFile::encodeName(QDir(cTempPath).filePath(QStringLiteral("programma-XXXXXX")));
    if (!::mkdtemp(modello.data()))
        throw ValtorError(QStringLiteral("Impossibile creare la cartella di lavoro del programma in \"%1\": %2.")
                              .arg(QDir::toNativeSeparators(cTempPath), systemErrorText(errno)));
    const QString cartella = QFileInfo(QFile::decodeName(modello)).canonicalFilePath();
    QMutexLocker lock(&blocco());
    cartelleProgramma().insert(cartella);
    return cartella;
}

bool EliminaCartellaProgramma(const QString &cCartella, const QString &cTempPath)
{
    const QFileInfo info(cCartella);
    if (cCartella.isEmpty() || info.isSymLink() || !info.isDir()
        || info.canonicalFilePath() != QFileInfo(QDir(cTempPath).filePath(info.fileName())).canonicalFilePath())
        return false;
    const QString canonico = info.canonicalFilePath();
    {
        // The inner scope releases the mutex before the deletion; it is not recursive, so the
        // second lock below would otherwise deadlock.
        QMutexLocker lock(&blocco());
        if (!cartelleProgramma().contains(canonico))
            return false;
    }
    EliminaCartella(canonico, cTempPath);
    QMutexLocker lock(&blocco());
    cartelleProgramma().remove(canonico);
    return true;
}
