#include "shellopener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
class DesktopOpener : public ShellOpener {
public:
    bool open(const QString &fileOrUrl) override
    {
        const QUrl url = fileOrUrl.contains(QLatin1String("://"))
            ? QUrl(fileOrUrl)
            : QUrl::fromLocalFile(QFileInfo(fileOrUrl).absoluteFilePath());
        return QDesktopServices::openUrl(url);
    }
};

DesktopOpener g_desktopOpener;
ShellOpener *g_opener = nullptr;
} // namespace

ShellOpener &ShellOpener::current()
{
    return g_opener ? *g_opener : g_desktopOpener;
}

void ShellOpener::setCurrent(ShellOpener *opener)
{
    g_opener = opener;
}
