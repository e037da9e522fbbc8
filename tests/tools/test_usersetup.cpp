/*
 * Exercises runSetup, which copies the shipped folders into a user's home and records in the
 * registry where each folder is. Every test starts from a fresh fixture whose shipped tree, home
 * and registry files lie below one temporary folder, reached through SetupOptions and two XDG
 * variables. A test prepares files or registry values, runs the setup, then compares the files,
 * the settings and the lists in the SetupResult. Where later starts matter it runs the setup
 * again, as their outcome depends on what the earlier run left.
 */
#include "platform/core/userhomes.h"
#include "setup/usersetup.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// CommonPath is not under this key but one level up, in \SOFTWARE\Brontel.
const QString kProductKey = QStringLiteral("\\SOFTWARE\\Brontel\\vtrVezor");

// A shipped tree, a user's home and both registry roots, all in temporary folders.
class UserSetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The environment belongs to the whole test process, so the old values are kept for
        // TearDown to put back; otherwise later tests would look for settings in a folder already
        // removed.
        m_oldDirs = qgetenv("XDG_CONFIG_DIRS");
        m_oldHome = qgetenv("XDG_CONFIG_HOME");
        // Set before any Registry is opened: the machine-wide root follows XDG_CONFIG_DIRS and the
        // user's root XDG_CONFIG_HOME.
        qputenv("XDG_CONFIG_DIRS", m_root.filePath(QStringLiteral("etc-xdg")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(QStringLiteral("config")).toUtf8());
        m_root.write(QStringLiteral("build/share/valtor/Sistema/COMUNI.CDS"), "comuni 1");
        m_root.write(QStringLiteral("build/share/valtor/Sistema/PERIZIE/RELAZIONE STANDARD.XML"), "perizia 1");
        // Folders without files, which have to appear in the user's copy although there is nothing
        // in them to copy.
        QDir().mkpath(m_root.filePath(QStringLiteral("build/share/valtor/Sistema/SCHEMISUPERFICI")));
        QDir().mkpath(m_root.filePath(QStringLiteral("build/share/valtor/Testi")));
        QDir().mkpath(m_root.filePath(QStringLiteral("build/share/valtor/Comune")));
        QDir().mkpath(m_root.filePath(QStringLiteral("build/src/app")));
        m_options.shippedDir = m_root.filePath(QStringLiteral("build/share/valtor"));
        m_options.binDir = m_root.filePath(QStringLiteral("build/src/app"));
        m_options.userDataDir = m_root.filePath(QStringLiteral("home/.local/share/valtor"));
        m_options.tempDir = m_root.filePath(QStringLiteral("home/.cache/valtor"));
        m_options.documentsDir = m_root.filePath(QStringLiteral("home/Documenti/Valtor"));
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_DIRS", m_oldDirs);
        qputenv("XDG_CONFIG_HOME", m_oldHome);
    }

    QString userFile(const QString &relative) const { return QDir(m_options.userDataDir).filePath(relative); }
    QByteArray readUser(const QString &relative) const
    {
        QFile f(userFile(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }
    // Creates no folders, unlike TempFolder::write, so the setup must have run first when the path
    // is in the user's copy. A failed assertion leaves only this function, not the calling test.
    void writeFile(const QString &path, const QByteArray &content) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // An absent key and an absent value are told apart: the first gives <chiave assente>, the
    // second an empty text. An isEmpty check on the result therefore also proves that the key
    // exists.
    QString setting(RegistryRoot root, const QString &key, const QString &name) const
    {
        Registry registry(root, Registry::Access::ReadOnly);
        return registry.openKey(key, false) ? registry.readString(name) : QStringLiteral("<chiave assente>");
    }

    TempFolder m_root;
    SetupOptions m_options;
    QByteArray m_oldDirs;
    QByteArray m_oldHome;
};

TEST_F(UserSetupTest, FirstStartCopiesTheFoldersAndPointsTheSettingsAtTheCopy)
{
    const SetupResult result = runSetup(m_options);

    // Only files are listed, by their path below the shipped folder; the empty folders do not
    // appear.
    EXPECT_EQ(result.copied,
        (QStringList {QStringLiteral("Sistema/COMUNI.CDS"), QStringLiteral("Sistema/PERIZIE/RELAZIONE STANDARD.XML")}));
    EXPECT_EQ(readUser(QStringLiteral("Sistema/COMUNI.CDS")), "comuni 1");
    for (const QString &folder :
        {QStringLiteral("Sistema/SCHEMISUPERFICI"), QStringLiteral("Testi"), QStringLiteral("Comune")})
        EXPECT_TRUE(QFileInfo(userFile(folder)).isDir()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(m_options.documentsDir).isDir());
    // The temporary folder is the user's alone: full access for the owner, not a single bit for
    // group or others (mode 0700).
    const QFile::Permissions temp = QFile::permissions(m_options.tempDir);
    EXPECT_TRUE(temp.testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_FALSE(temp
        & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
            | QFile::ExeOther));

    // The program's folder machine-wide; the user's own folders in the user's settings.
    EXPECT_EQ(setting(RegistryRoot::LocalMachine, kProductKey, QStringLiteral("BinPath")), m_options.binDir);
    const struct {
        const char *name;
        QString folder;
    } expected[] = {{"TempPath", m_options.tempDir}, {"TestiPath", userFile(QStringLiteral("Testi"))},
        {"DataPath", m_options.documentsDir}, {"SystemPath", userFile(QStringLiteral("Sistema"))}};
    for (const auto &e : expected) {
        const QString value = setting(RegistryRoot::CurrentUser, kProductKey, QString::fromLatin1(e.name));
        EXPECT_EQ(value, e.folder) << e.name;
        EXPECT_TRUE(QFileInfo(value).isWritable()) << e.name;
        // The same name must be empty machine-wide, or one user's folders would be handed to the
        // next.
        EXPECT_TRUE(setting(RegistryRoot::LocalMachine, kProductKey, QString::fromLatin1(e.name)).isEmpty()) << e.name;
    }
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, QStringLiteral("\\SOFTWARE\\Brontel"), QStringLiteral("CommonPath")),
        userFile(QStringLiteral("Comune")));
    // What it says it uses: every folder, with where it is set.
    QStringList named;
    for (const FolderSetting &f : result.folders) {
        named << f.name;
        EXPECT_TRUE(f.written) << f.name.toStdString();
        EXPECT_EQ(f.root, f.name == QLatin1String("BinPath") ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser)
            << f.name.toStdString();
    }
    EXPECT_EQ(named,
        (QStringList {QStringLiteral("BinPath"), QStringLiteral("TempPath"), QStringLiteral("TestiPath"),
            QStringLiteral("DataPath"), QStringLiteral("SystemPath"), QStringLiteral("CommonPath")}));
}

// A second user of the machine: the machine-wide folders that lie in the first user's home are not his; he
// gets his own, in his own settings, and the first user's stay as they are.
TEST_F(UserSetupTest, ASecondUserGetsFoldersOfHisOwn)
{
    const QString altro = m_root.filePath(QStringLiteral("altro"));
    // The first user's folders exist on disk, so they are passed over for being in his home and
    // not for being missing.
    for (const char *cartella : {"altro/.local/share/valtor/Sistema", "altro/Documenti/Valtor", "altro/.cache/valtor"})
        QDir().mkpath(m_root.filePath(QLatin1String(cartella)));
    const QString suoSistema = m_root.filePath(QStringLiteral("altro/.local/share/valtor/Sistema"));
    const QString condivisa = m_root.filePath(QStringLiteral("pratiche dello studio"));
    QDir().mkpath(condivisa);
    {
        Registry machine(RegistryRoot::LocalMachine);
        machine.openKey(kProductKey, true);
        machine.writeString(QStringLiteral("SystemPath"), suoSistema);
        machine.writeString(QStringLiteral("TempPath"), m_root.filePath(QStringLiteral("altro/.cache/valtor")));
        machine.writeString(QStringLiteral("DataPath"), condivisa);
    }
    // Names the first user's home as someone else's, which rules out the machine-wide SystemPath
    // and TempPath, while DataPath lies outside it.
    m_options.otherHomes = {altro};
    const SetupResult result = runSetup(m_options);

    EXPECT_EQ(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("SystemPath")),
        userFile(QStringLiteral("Sistema")));
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("TempPath")), m_options.tempDir);
    EXPECT_EQ(setting(RegistryRoot::LocalMachine, kProductKey, QStringLiteral("SystemPath")), suoSistema);
    // A machine-wide folder outside any home, as a studio's shared folder, is kept.
    EXPECT_FALSE(result.settingsWritten.contains(QStringLiteral("DataPath")));
    EXPECT_TRUE(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("DataPath")).isEmpty());
    for (const FolderSetting &f : result.folders)
        EXPECT_FALSE(f.folder.startsWith(altro)) << f.name.toStdString();

    EXPECT_TRUE(IsInHomeOf(suoSistema, {altro}));
    // altrove begins with the letters of altro, so a plain comparison of the text would take it
    // for a folder inside that home.
    EXPECT_FALSE(IsInHomeOf(m_root.filePath(QStringLiteral("altrove")), {altro})) << "a prefix is no home";
    EXPECT_FALSE(IsInHomeOf(QString(), {altro}));
}

TEST_F(UserSetupTest, ANewerShippedFileReplacesOnlyCopiesTheUserLeftAlone)
{
    m_root.write(QStringLiteral("build/share/valtor/Sistema/OPZIONI.CDS"), "opzioni 1");
    m_root.write(QStringLiteral("build/share/valtor/Sistema/UFFICI.CDS"), "uffici 1");
    // The first run puts down the copies that the second one judges; without it every shipped file
    // would count as new.
    runSetup(m_options);

    writeFile(userFile(QStringLiteral("Sistema/COMUNI.CDS")), "comuni modificati dall'utente");
    QFile::remove(userFile(QStringLiteral("Sistema/UFFICI.CDS")));
    m_root.write(QStringLiteral("build/share/valtor/Sistema/COMUNI.CDS"), "comuni 2");
    m_root.write(QStringLiteral("build/share/valtor/Sistema/PERIZIE/RELAZIONE STANDARD.XML"), "perizia 2");
    m_root.write(QStringLiteral("build/share/valtor/Sistema/UFFICI.CDS"), "uffici 2");
    m_root.write(QStringLiteral("build/share/valtor/Testi/Lettera.rtf"), "{\\rtf1 nuovo}");
    writeFile(userFile(QStringLiteral("Sistema/MIO.CDS")), "dell'utente");

    const SetupResult result = runSetup(m_options);

    EXPECT_EQ(readUser(QStringLiteral("Sistema/COMUNI.CDS")), "comuni modificati dall'utente");
    EXPECT_EQ(readUser(QStringLiteral("Sistema/PERIZIE/RELAZIONE STANDARD.XML")), "perizia 2");
    EXPECT_EQ(readUser(QStringLiteral("Sistema/OPZIONI.CDS")), "opzioni 1");
    EXPECT_EQ(readUser(QStringLiteral("Sistema/UFFICI.CDS")), "<assente>") << "a file the user deleted came back";
    EXPECT_EQ(readUser(QStringLiteral("Testi/Lettera.rtf")), "{\\rtf1 nuovo}");
    EXPECT_EQ(readUser(QStringLiteral("Sistema/MIO.CDS")), "dell'utente");
    // The lists are compared whole, so OPZIONI, UFFICI and MIO.CDS must be in none of them.
    EXPECT_EQ(result.copied, QStringList {QStringLiteral("Testi/Lettera.rtf")});
    EXPECT_EQ(result.updated, QStringList {QStringLiteral("Sistema/PERIZIE/RELAZIONE STANDARD.XML")});
    EXPECT_EQ(result.kept, QStringList {QStringLiteral("Sistema/COMUNI.CDS")});

    // The user's change stays the user's at every later start, even when the shipped file changes again.
    m_root.write(QStringLiteral("build/share/valtor/Sistema/COMUNI.CDS"), "comuni 3");
    runSetup(m_options);
    EXPECT_EQ(readUser(QStringLiteral("Sistema/COMUNI.CDS")), "comuni modificati dall'utente");
}

TEST_F(UserSetupTest, SettingsPointingToExistingFoldersAreKept)
{
    const QString ownData = m_root.filePath(QStringLiteral("pratiche dello studio"));
    QDir().mkpath(ownData);
    {
        Registry machine(RegistryRoot::LocalMachine);
        machine.openKey(kProductKey, true);
        machine.writeString(QStringLiteral("DataPath"), ownData);
        // sparita is never created, so this setting points nowhere and has to be replaced, while
        // DataPath leads to a real folder.
        machine.writeString(QStringLiteral("SystemPath"), m_root.filePath(QStringLiteral("sparita")));
    }
    const SetupResult result = runSetup(m_options);
    EXPECT_FALSE(result.settingsWritten.contains(QStringLiteral("DataPath")));
    EXPECT_EQ(setting(RegistryRoot::LocalMachine, kProductKey, QStringLiteral("DataPath")), ownData);
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("SystemPath")),
        userFile(QStringLiteral("Sistema")));

    // With every folder in place a further start has nothing to write, neither for the kept
    // DataPath nor for the settings written just before.
    EXPECT_TRUE(runSetup(m_options).settingsWritten.isEmpty());
}

TEST_F(UserSetupTest, WithoutAWritableMachineFileTheUsersSettingsAreWritten)
{
    // A regular file where the machine-wide folder would be: that file can never be created.
    m_root.write(QStringLiteral("bloccato"), "non una cartella");
    // Replaces the value from SetUp; TearDown still restores the one from before the test. A path
    // through a regular file fails even for root, which would get past missing permissions.
    qputenv("XDG_CONFIG_DIRS", m_root.filePath(QStringLiteral("bloccato/xdg")).toUtf8());
    ASSERT_FALSE(Registry::isWritable(RegistryRoot::LocalMachine));

    const SetupResult result = runSetup(m_options);

    // BinPath normally goes machine-wide; here it falls back to the user's settings.
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("BinPath")), m_options.binDir);
    EXPECT_TRUE(result.settingsWritten.contains(QStringLiteral("BinPath")));
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, kProductKey, QStringLiteral("SystemPath")),
        userFile(QStringLiteral("Sistema")));
    EXPECT_EQ(setting(RegistryRoot::CurrentUser, QStringLiteral("\\SOFTWARE\\Brontel"), QStringLiteral("CommonPath")),
        userFile(QStringLiteral("Comune")));
}

TEST_F(UserSetupTest, AMissingBuildIsReportedAndNothingIsWritten)
{
    m_options.shippedDir = m_root.filePath(QStringLiteral("nessuna-compilazione"));
    try {
        runSetup(m_options);
        // FAIL returns from the test instead of throwing a ValtorError, so the catch below cannot
        // swallow it.
        FAIL() << "no error for a missing build";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cartelle di sistema non trovate in ")));
    }
    // The shipped folder has to be checked before any writing: neither the user's copy nor the
    // machine-wide settings file may be left behind.
    EXPECT_FALSE(QFileInfo::exists(m_options.userDataDir));
    EXPECT_FALSE(QFileInfo::exists(Registry::filePath(RegistryRoot::LocalMachine)));
}

} // namespace
