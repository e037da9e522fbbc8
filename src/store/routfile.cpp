/*
 * Turns a document file into a working folder and a working folder back into a document file.
 * Opening claims a new numbered folder and unpacks the archive there. Saving first decides which
 * files can be stored, then builds the archive under a temporary name, flushes it to disk, links
 * or copies the previous document as backup and renames the new file over it. That order keeps the
 * previous document under its own name until the rename. Failures leave as exceptions, after the
 * half-made folder or temporary file has been cleaned up.
 */
#include "routfile.h"

#include "common/configurazione.h"
#include "filedocumento.h"
#include "platform/archive/ziparchive.h"
#include "platform/core/fileaccess.h"
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/scopeguard.h"
#include "store/cartellelavoro.h"
#include "tablelayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Adds a random number as eight hex digits, so 42 gives "Rossi.RI3.0000002a.tmp". The name stays
// in the document's folder because rename cannot cross file systems.
QString freeTemporaryName(const QString &cNomeFile)
{
    for (;;) {
        const QString name = QStringLiteral("%1.%2.tmp")
                                 .arg(cNomeFile)
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // exists() follows links and reports false for a dangling one, hence the separate link
        // test.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

// Keeps the previous document as the backup, without ever leaving the document name empty.
void keepBackup(const QString &cNomeFile)
{
    const QString backup = NomeFileBackup(cNomeFile);
    // link fails when its target name exists, so the older backup has to go first.
    QFile::remove(backup);
    // A hard link gives the same file a second name. The later rename only redirects the
    // document's name, and the backup still holds the old content. The copy serves where linking
    // fails, as on file systems without hard links.
    if (::link(QFile::encodeName(cNomeFile).constData(), QFile::encodeName(backup).constData()) != 0)
        QFile::copy(cNomeFile, backup);
}

} // namespace

QString CreaCartellaLavoro(const QString &cTempPath)
{
    const QDir temp(cTempPath);
    for (int n = 1;; ++n) {
        const QString folder = temp.filePath(QString::number(n));
        // mkdir both tests and claims the name, so two processes cannot get the same folder. With
        // 1 and 2 present the result is 3. The chmod follows because the umask can strip bits from
        // the mode given to mkdir.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0) {
            ::chmod(QFile::encodeName(folder).constData(), 0700);
            RegistraCartellaLavoro(folder);
            return folder;
        }
        // Only a taken name moves on to the next number; another error would repeat for every n
        // and the loop would not end.
        if (errno != EEXIST)
            throw ValtorError(QStringLiteral("Impossibile creare la cartella di lavoro \"%1\": %2.")
                                  .arg(native(folder), systemErrorText(errno)));
    }
}

QString ApriDocumento(const QString &cNomeFile, bool lMostraProgresso, const Configurazione &configurazione,
    const ProgressoApertura &progresso)
{
    const QString folder = CreaCartellaLavoro(configurazione.cTempPath);
    if (!QFileInfo(cNomeFile).isFile())
        return folder;
    try {
        ZipReader reader(cNomeFile);
        // Calling an empty std::function throws, so the flag alone is not enough to report
        // progress.
        const bool report = lMostraProgresso && progresso;
        if (report)
            progresso(0);
        HourglassGuard hourglass;
        reader.extractAll(folder, [&](int percent) {
            if (report)
                progresso(percent);
        });
    } catch (...) {
        // The reader removed what it wrote: the folder is empty and ours.
        QDir().rmdir(folder);
        throw;
    }
    return folder;
}

QString NomeFileBackup(const QString &cNomeFile)
{
    const QFileInfo info(cNomeFile);
    const QString name = info.fileName();
    // For "Casa.RI3", eight characters, left(5) keeps "Casa." and the result is "Casa.~RI". The
    // lower bound of 0 matters for names under three characters, because left() with a negative
    // count returns the whole string.
    const QString backup = name.left(std::max<qsizetype>(0, name.size() - 3)) + u'~' + info.suffix().left(2);
    return info.dir().filePath(backup);
}

QString SalvaDocumento(const QString &cArchivioPath, const QString &cNomeFile,
    const std::function<void(const QString &)> &afterTemporaryArchive, ImprontaFileDocumento *scritto)
{
    QString cFileInUso;
    // A vanished working folder would otherwise replace the document with an empty one.
    if (!QFileInfo(cArchivioPath).isDir())
        throw ValtorError(QStringLiteral("Impossibile salvare il documento: la cartella di lavoro \"%1\" non esiste.")
                              .arg(native(cArchivioPath)));
    HourglassGuard hourglass;

    // Only the ordinary files directly in the folder: no subfolders, hidden files, links or devices.
    const QFileInfoList files = QDir(cArchivioPath).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    QFileInfoList stored;
    // Every file is tested before the archive is begun, so an unavailable table stops the save
    // with no temporary file made.
    for (const QFileInfo &file : files) {
        const FileAccess access = testAccess(file.absoluteFilePath());
        if (access == FileAccess::Free) {
            stored << file;
            continue;
        }
        // Without one of its tables the document could not be opened again.
        if (isDocumentTableFile(file.fileName())) {
            throw ValtorError(access == FileAccess::InUse
                    ? QStringLiteral("Impossibile salvare il documento: il file \"%1\" è in uso da un altro programma.")
                          .arg(file.fileName())
                    : QStringLiteral("Impossibile salvare il documento: il file \"%1\" non può essere letto.")
                          .arg(file.fileName()));
        }
        // Reached by any file that is not a table and not free, whether it is in use or
        // unreadable.
        cFileInUso += QStringLiteral("- ") + file.fileName() + QStringLiteral("\r\n");
    }

    const QString temporary = freeTemporaryName(QFileInfo(cNomeFile).absoluteFilePath());
    try {
        // A failure names the document, not the temporary archive it is written to first.
        try {
            ZipWriter writer(temporary);
            for (const QFileInfo &file : stored)
                writer.addFile(file.fileName(), file.absoluteFilePath());
            writer.commit();
        } catch (const ArchiveError &e) {
            // Without a detail there is nothing to put into the document's message, so the
            // archive's own error goes on unchanged.
            if (e.detail().isEmpty())
                throw;
            throw ValtorError(
                QStringLiteral("Impossibile salvare il documento \"%1\": %2.").arg(native(cNomeFile), e.detail()));
        }
        if (afterTemporaryArchive)
            afterTemporaryArchive(temporary);

        // On disk before it takes the document's name, so a power cut cannot leave an empty document.
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
        // The descriptor stays open past the rename because it follows the file, not its name: the
        // fingerprint below is taken from the very file written here. The guard closes it on every
        // way out, exceptions included.
        const ScopeGuard chiudi([fd] {
            if (fd >= 0)
                ::close(fd);
        });
        if (fd < 0 || ::fsync(fd) != 0)
            throw ValtorError(QStringLiteral("Impossibile salvare il documento \"%1\": %2.")
                                  .arg(native(cNomeFile), systemErrorText(errno)));

        struct stat previous;
        // On a first save there is no previous file, so neither mode nor backup is carried over.
        // The mask drops the file type and keeps the permission bits: 0100640 becomes 0640.
        if (::stat(QFile::encodeName(cNomeFile).constData(), &previous) == 0 && S_ISREG(previous.st_mode)) {
            ::chmod(QFile::encodeName(temporary).constData(), previous.st_mode & 07777);
            keepBackup(cNomeFile);
        }
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(cNomeFile).constData()) != 0)
            throw ValtorError(QStringLiteral("Impossibile salvare il documento \"%1\": %2.")
                                  .arg(native(cNomeFile), systemErrorText(errno)));
        // The rename changes the folder's entry, which needs its own flush to survive a power cut.
        FileReplacement::syncFolderOf(cNomeFile);
        // Taken after the rename, which moves the change time.
        if (scritto)
            *scritto = ImprontaFileDocumento::inParallelo(fd);
    } catch (...) {
        // After a successful rename the temporary name no longer exists, so a later failure
        // removes nothing here.
        QFile::remove(temporary);
        throw;
    }
    return cFileInUso;
}
