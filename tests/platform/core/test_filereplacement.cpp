/*
 * Checks that FileReplacement changes a file only on commit, and that ShellOpener::urlFor tells
 * links from paths. The caller writes to temporaryPath and then calls commit; if the object ends
 * its life without it, the temporary is removed and the target keeps its old content.
 */
#include "platform/core/filereplacement.h"
#include "platform/core/valtorerror.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

QStringList files(const TempFolder &folder)
{
    // Hidden files are included so that a temporary with a dot name is counted.
    return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void writeTemporary(const FileReplacement &replacement, const QByteArray &content)
{
    // The file is closed on return, so the content is flushed before the caller commits.
    QFile file(replacement.temporaryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

TEST(FileReplacement, CommitReplacesTheTargetKeepingItsPermissions)
{
    TempFolder folder;
    const QString target = folder.write(QStringLiteral("a.pdf"), "old");
    // Owner-only access differs from the usual mode of a new file, so the check below can tell
    // whether it was carried over.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    {
        FileReplacement replacement(target);
        writeTemporary(replacement, "new");
        // Writing the temporary must not touch the target yet.
        EXPECT_EQ(folder.read(QStringLiteral("a.pdf")), "old");
        replacement.commit();
    }
    EXPECT_EQ(folder.read(QStringLiteral("a.pdf")), "new");
    // Owner, group and others (the "user" bits repeat the owner's for the running user).
    const auto mode = QFileInfo(target).permissions() & 0xF0FF;
    EXPECT_EQ(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(files(folder), QStringList {QStringLiteral("a.pdf")});
}

TEST(FileReplacement, WithoutCommitTheTargetStaysAndTheTemporaryGoes)
{
    TempFolder folder;
    folder.write(QStringLiteral("a.pdf"), "old");
    {
        FileReplacement replacement(folder.filePath(QStringLiteral("a.pdf")));
        writeTemporary(replacement, "half");
        // The target and the temporary, which stands in the same folder.
        EXPECT_EQ(files(folder).size(), 2);
    }
    EXPECT_EQ(folder.read(QStringLiteral("a.pdf")), "old");
    EXPECT_EQ(files(folder), QStringList {QStringLiteral("a.pdf")});
}

TEST(FileReplacement, AMissingFolderFailsWithAnItalianText)
{
    TempFolder folder;
    try {
        // The constructor itself must throw, before there is anything to write.
        FileReplacement replacement(folder.filePath(QStringLiteral("manca/a.pdf")));
        FAIL() << "no error";
    } catch (const ValtorError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Impossibile scrivere il file"))) << error.what();
    }
}

} // namespace

#include "platform/core/shellopener.h"

namespace {

// A mail or web link is opened as a link whatever its scheme, a path as a file.
TEST(ShellOpener, AnySchemeIsALinkAndAPathAFile)
{
    EXPECT_EQ(ShellOpener::urlFor(QStringLiteral("mailto:assistenza@example.it?subject=Valtor")).scheme(),
        QStringLiteral("mailto"));
    EXPECT_EQ(ShellOpener::urlFor(QStringLiteral("https://example.it/a")).scheme(), QStringLiteral("https"));
    // The colon in this name must not be taken for the end of a scheme.
    const QUrl file = ShellOpener::urlFor(QStringLiteral("/tmp/Relazione: bozza.pdf"));
    EXPECT_TRUE(file.isLocalFile());
    EXPECT_EQ(file.toLocalFile(), QStringLiteral("/tmp/Relazione: bozza.pdf"));
    // A bare relative name has no scheme and counts as a file.
    EXPECT_TRUE(ShellOpener::urlFor(QStringLiteral("relazione.pdf")).isLocalFile());
}

} // namespace
