#pragma once

#include "platform/registry/registry.h"

#include <QString>
#include <QStringList>

// Folders of one user's installation, and where the shipped folders come from.
struct SetupOptions {
    QString shippedDir; // the generated folders: Sistema, Testi, Comune
    QString binDir; // the program's folder
    QString userDataDir; // the user's writable copy of the shipped folders
    QString tempDir; // working folders of open documents and print outputs
    QString documentsDir; // the user's documents
    QStringList otherHomes; // the other users' home folders: a machine-wide folder in one is not this user's

    // The usual places: $XDG_DATA_HOME/valtor, $XDG_CACHE_HOME/valtor, the Documents folder + "/Valtor".
    static SetupOptions forBuild(const QString &buildDir);
};

// A folder setting as the program will read it after the setup.
struct FolderSetting {
    QString name; // "SystemPath"
    QString folder;
    RegistryRoot root = RegistryRoot::CurrentUser; // where it is read from
    bool written = false; // false: an existing setting was kept
};

struct SetupResult {
    QStringList copied; // new files, relative to the user's folder
    QStringList updated; // unchanged copies replaced by a newer shipped file
    QStringList kept; // the user's changed files, left as they are
    QList<FolderSetting> folders;
    QStringList settingsWritten; // value names written
};

// Copies the shipped folders into the user's folder and writes the folder settings. The program's folder goes
// machine-wide when that file is writable, else in the user's settings; the user's folders (data, documents,
// texts, temporary, common) always go in the user's own settings, so that another user of the machine keeps
// his. A file the user changed is never overwritten; a copy the user left unchanged is replaced when the shipped
// file changes; a file the user deleted is not brought back. A setting the program would read and that points
// to an existing folder is kept, except a machine-wide one in another user's home. Failures throw ValtorError.
SetupResult runSetup(const SetupOptions &options);
