/*
 * Probes a file for locks without waiting: it tries a whole-file lock, then asks about record
 * locks. A lock gained by the probe goes when the descriptor is closed.
 */
#include "fileaccess.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

FileAccess testAccess(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return FileAccess::Unreadable;
    FileAccess access = FileAccess::Free;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        access = errno == EWOULDBLOCK ? FileAccess::InUse : FileAccess::Unreadable;
    } else {
        struct flock record { };
        // The query takes no lock: it overwrites record with a conflicting one, or sets l_type to
        // F_UNLCK. The zero l_len extends the range to the end of the file.
        record.l_type = F_WRLCK;
        record.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_GETLK, &record) == 0 && record.l_type != F_UNLCK)
            access = FileAccess::InUse;
    }
    ::close(fd);
    return access;
}
