/*
 * Walks the account database for the homes of root and of ids from 1000 up, then tells by path
 * text alone, without touching the disk, whether a folder lies in one of them.
 */
#include "userhomes.h"

#include <QDir>
#include <pwd.h>
#include <unistd.h>

namespace {

// The first id of ordinary accounts, and the account of nobody.
constexpr uid_t firstPersonId = 1000;
constexpr uid_t nobodyId = 65534;

} // namespace

QStringList OtherUsersHomes()
{
    QStringList homes;
    const uid_t self = ::geteuid();
    const QString ownHome = QDir::cleanPath(QDir::homePath());
    ::setpwent();
    while (const passwd *p = ::getpwent()) {
        if (p->pw_uid == self || (p->pw_uid != 0 && p->pw_uid < firstPersonId) || p->pw_uid == nobodyId || !p->pw_dir)
            continue;
        const QString home = QDir::cleanPath(QString::fromLocal8Bit(p->pw_dir));
        // An empty entry would make the prefix in IsInHomeOf a bare "/", which every absolute path
        // starts with.
        if (home.isEmpty() || home == QLatin1String("/") || home == ownHome)
            continue;
        homes << home;
    }
    ::endpwent();
    return homes;
}

bool IsInHomeOf(const QString &folder, const QStringList &homes)
{
    if (folder.isEmpty())
        return false;
    const QString f = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    for (const QString &home : homes) {
        const QString h = QDir::cleanPath(home);
        // The added slash keeps "/home/annabella" out of "/home/anna".
        if (f == h || f.startsWith(h + u'/'))
            return true;
    }
    return false;
}
