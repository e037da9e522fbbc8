#include "shellopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
class DesktopOpener : public ShellOpener {
public:
    bool open(const QString &fileOrUrl) override
    {
        return QDesktopServices::openUrl(ShellOpener::urlFor(fileOrUrl));
    }
};

DesktopOpener g_desktopOpener;
ShellOpener *g_opener = nullptr;
} // namespace

QUrl ShellOpener::urlFor(const QString &fileOrUrl)
{
    // Any scheme ("https:", "mailto:") makes a URL; a one-letter one is a drive, and a path is a file.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(fileOrUrl).hasMatch())
        return QUrl(fileOrUrl);
    return QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
}

ShellOpener &ShellOpener::current()
{
    return g_opener ? *g_opener : g_desktopOpener;
}

void ShellOpener::setCurrent(ShellOpener *opener)
{
    g_opener = opener;
}
