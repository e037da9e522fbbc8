#include "common/configurazione.h"
#include "store/aggiornamentisistema.h"
#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace {

// Every file under a folder, by its relative path, with its content and modification time.
QMap<QString, std::pair<QByteArray, QDateTime>> snapshot(const QString &root)
{
    QMap<QString, std::pair<QByteArray, QDateTime>> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), {f.readAll(), QFileInfo(path).lastModified()});
    }
    return files;
}

void copyFolder(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
    }
}

} // namespace

TEST(ShippedSystemFolder, IsCurrentSoTheStartUpUpgradesWriteNothing)
{
    TempFolder t;
    Configurazione config;
    config.cSystemPath = t.filePath(QStringLiteral("Sistema"));
    config.cTestiPath = t.filePath(QStringLiteral("Testi"));
    copyFolder(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"), config.cSystemPath);
    QDir().mkpath(config.cTestiPath);
    const auto before = snapshot(t.path());
    ASSERT_GT(before.size(), 10);

    AggiornaTabelleSistema(config);

    EXPECT_EQ(snapshot(t.path()), before);
}
