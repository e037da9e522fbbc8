#pragma once

#include <QString>

enum class FileAccess { Free, InUse, Unreadable };

// Whether another program holds the file: on this platform deleting or replacing an open file succeeds, so
// "in use" is a lock held on it, of either kind (whole-file locks, and the record locks that office suites
// take on the files they edit).
FileAccess testAccess(const QString &path);
