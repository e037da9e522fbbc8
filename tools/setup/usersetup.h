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

    // The usual places: $XDG_DATA_HOME/valtor, $XDG_CACHE_HOME/valtor, the Documents folder + "/Valtor".
    static SetupOptions forBuild(const QString &buildDir);
};

struct SetupResult {
    QStringList copied; // new files, relative to the user's folder
    QStringList updated; // unchanged copies replaced by a newer shipped file
    QStringList kept; // the user's changed files, left as they are
    RegistryRoot settingsRoot = RegistryRoot::CurrentUser;
    QStringList settingsWritten; // value names written
};

// Copies the shipped folders into the user's folder and writes the folder settings: machine-wide when that
// file is writable, else the user's. A file the user changed is never overwritten; a copy the user left
// unchanged is replaced when the shipped file changes; a file the user deleted is not brought back. A setting
// already pointing to an existing folder is kept. Failures throw ValtorError.
SetupResult runSetup(const SetupOptions &options);
