/*
 * Runs the start-up upgrade on a temporary copy of the shipped system folder, next to an empty
 * texts folder, and compares a snapshot of the whole tree taken before with one taken after.
 */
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
        // The time is kept beside the bytes so that a file rewritten with identical content still
        // counts as a write.
        files.insert(QDir(root).relativeFilePath(path), {f.readAll(), QFileInfo(path).lastModified()});
    }
    return files;
}

} // namespace

TEST(ShippedSystemFolder, IsCurrentSoTheStartUpUpgradesWriteNothing)
{
    TempFolder t;
    Configurazione config;
    config.cSystemPath = t.filePath(QStringLiteral("Sistema"));
    config.cTestiPath = t.filePath(QStringLiteral("Testi"));
    copiaCartella(QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"), config.cSystemPath);
    QDir().mkpath(config.cTestiPath);
    const auto before = snapshot(t.path());
    // Without this, a copy that brought nothing over would compare two empty maps and pass.
    ASSERT_GT(before.size(), 10);

    AggiornaTabelleSistema(config);

    EXPECT_EQ(snapshot(t.path()), before);
}
