#include "filereplacement.h"

#include "valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString cannotWrite(const QString &target, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file \"%1\": %2.").arg(QDir::toNativeSeparators(target), reason);
}

} // namespace

FileReplacement::FileReplacement(const QString &target)
    : m_target(QFileInfo(target).absoluteFilePath())
{
    const QFileInfo info(m_target);
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        throw ValtorError(cannotWrite(m_target, systemErrorText(errno)));
    m_temporary = temporary.fileName();
    temporary.close();
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
        QFile::remove(m_temporary);
}

void FileReplacement::commit()
{
    const QByteArray temporary = QFile::encodeName(m_temporary);
    const int fd = ::open(temporary.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw ValtorError(cannotWrite(m_target, systemErrorText(error)));
    }
    ::close(fd);
    // Temporary files are created private: the written file keeps the permissions of the one it replaces, or
    // gets the usual ones.
    const QFileInfo previous(m_target);
    QFile::setPermissions(m_temporary,
        previous.isFile()
            ? previous.permissions()
            : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    if (std::rename(temporary.constData(), QFile::encodeName(m_target).constData()) != 0)
        throw ValtorError(cannotWrite(m_target, systemErrorText(errno)));
    m_committed = true;
    syncFolderOf(m_target);
}

void FileReplacement::syncFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened for reading cannot be flushed either; the rename itself is done.
    if (fd < 0)
        return;
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems do not flush folders (EINVAL): nothing more can be done there.
    if (result != 0 && error != EINVAL && error != EROFS)
        throw ValtorError(cannotWrite(path, systemErrorText(error)));
}

void FileReplacement::writeFile(const QString &target, const QByteArray &data)
{
    FileReplacement replacement(target);
    // Written with the system calls: a buffered write that fails on its flush can pass for a written one.
    const int fd = ::open(QFile::encodeName(replacement.temporaryPath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        throw ValtorError(cannotWrite(replacement.target(), systemErrorText(errno)));
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw ValtorError(cannotWrite(replacement.target(), systemErrorText(error)));
        }
        written += n;
    }
    if (::close(fd) != 0)
        throw ValtorError(cannotWrite(replacement.target(), systemErrorText(errno)));
    replacement.commit();
}
