#pragma once

#include <QString>
#include <QStringList>

// The home folders of the machine's other people (root and the ordinary accounts, not this process's user nor
// the system accounts).
QStringList OtherUsersHomes();
// The folder lies in one of those homes.
bool IsInHomeOf(const QString &folder, const QStringList &homes);
