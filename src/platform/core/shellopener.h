#pragma once

#include <QString>
#include <QUrl>

// Opens a file or a link with the program the desktop associates with it; replaceable in tests.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    // True when the desktop accepted the request.
    virtual bool open(const QString &fileOrUrl) = 0;

    // What the desktop is asked to open: a URL for any scheme, else the local file.
    static QUrl urlFor(const QString &fileOrUrl);

    static ShellOpener &current();
    // Installs an opener (nullptr restores the desktop one); the caller keeps ownership.
    static void setCurrent(ShellOpener *opener);
};
