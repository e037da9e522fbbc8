/*
 * Exercises the Registry class, which keeps keys and string values in INI files, one location per
 * root. The fixture points the XDG variables at temporary folders before each test and puts the
 * old values back after it, so Registry objects must be made inside the tests. Where persistence
 * matters, an inner scope ends the writing object before another one opens the same root.
 */
#include "platform/registry/registry.h"
#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Points both roots at temporary folders for the test's lifetime.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldDirs = qgetenv("XDG_CONFIG_DIRS");
        m_oldHome = qgetenv("XDG_CONFIG_HOME");
        // Two machine-wide entries, a before b, so that the choice between them can be tested; the
        // user root has a single folder.
        qputenv("XDG_CONFIG_DIRS", (m_machine.path() + QStringLiteral("/a:") + m_machine.path() + "/b").toUtf8());
        qputenv("XDG_CONFIG_HOME", m_user.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("XDG_CONFIG_DIRS", m_oldDirs);
        qputenv("XDG_CONFIG_HOME", m_oldHome);
    }

    TempFolder m_machine;
    TempFolder m_user;
    QByteArray m_oldDirs;
    QByteArray m_oldHome;
};

const QString kProductKey = QStringLiteral("\\SOFTWARE\\Brontel\\vtrVezor");

TEST_F(RegistryTest, RootsLiveInTheirXdgFolders)
{
    // Neither file exists yet, so the machine root falls back on the first entry of the list.
    EXPECT_EQ(Registry::filePath(RegistryRoot::LocalMachine), m_machine.path() + "/a/valtor/registry.ini");
    EXPECT_EQ(Registry::filePath(RegistryRoot::CurrentUser), m_user.path() + "/valtor/registry.ini");
    // A later entry of the machine-wide list is used when only it holds the file.
    m_machine.write(QStringLiteral("b/valtor/registry.ini"), "[SOFTWARE]\nBrontel\\vtrVezor\\BinPath=/opt/v\n");
    EXPECT_EQ(Registry::filePath(RegistryRoot::LocalMachine), m_machine.path() + "/b/valtor/registry.ini");
    Registry machine(RegistryRoot::LocalMachine, Registry::Access::ReadOnly);
    // The section gives the first part of the path and the rest stands before the value name:
    // [SOFTWARE] and Brontel\vtrVezor\BinPath make the value BinPath of the key
    // \SOFTWARE\Brontel\vtrVezor.
    ASSERT_TRUE(machine.openKey(kProductKey, false));
    EXPECT_EQ(machine.readString(QStringLiteral("BinPath")), QStringLiteral("/opt/v"));
}

TEST_F(RegistryTest, MissingKeysAndValuesAreReportedNotCreated)
{
    Registry machine(RegistryRoot::LocalMachine, Registry::Access::ReadOnly);
    EXPECT_FALSE(machine.keyExists(kProductKey));
    EXPECT_FALSE(machine.openKey(kProductKey, false));
    // A failed open leaves no current key, and lookups then give false or an empty string instead
    // of throwing.
    EXPECT_TRUE(machine.currentKey().isEmpty());
    EXPECT_FALSE(machine.valueExists(QStringLiteral("BinPath")));
    EXPECT_EQ(machine.readString(QStringLiteral("BinPath")), QString());
    EXPECT_FALSE(QFile::exists(Registry::filePath(RegistryRoot::LocalMachine)));

    Registry user(RegistryRoot::CurrentUser);
    ASSERT_TRUE(user.openKey(kProductKey, true));
    EXPECT_FALSE(user.valueExists(QStringLiteral("Assente")));
    EXPECT_EQ(user.readString(QStringLiteral("Assente")), QString());
}

TEST_F(RegistryTest, ValuesPersistUnderTheKeyPathAndRootsStayApart)
{
    // Line breaks, an empty line, a comma and a space could break up a plain INI line; the list
    // has to come back unchanged.
    const QString list = QStringLiteral("/home/a/uno.RI3\r\n\r\n/home/a/due, tre.RI3");
    {
        Registry machine(RegistryRoot::LocalMachine);
        ASSERT_TRUE(machine.openKey(kProductKey, true));
        machine.writeString(QStringLiteral("SystemPath"), QStringLiteral("/srv/valtor/Sistema"));
        Registry user(RegistryRoot::CurrentUser);
        ASSERT_TRUE(user.openKey(kProductKey + "\\MRU", true));
        user.writeString(QStringLiteral("MAIN"), list);
    }
    Registry machine(RegistryRoot::LocalMachine, Registry::Access::ReadOnly);
    ASSERT_TRUE(machine.openKey(kProductKey, false));
    EXPECT_EQ(machine.readString(QStringLiteral("SystemPath")), QStringLiteral("/srv/valtor/Sistema"));
    EXPECT_EQ(machine.valueNames(), QStringList {QStringLiteral("SystemPath")});
    // MRU was created under the user root only; a name without a leading backslash is looked up
    // below the current key.
    EXPECT_FALSE(machine.keyExists(QStringLiteral("MRU")));

    Registry user(RegistryRoot::CurrentUser, Registry::Access::ReadOnly);
    EXPECT_FALSE(user.openKey(kProductKey + "\\SystemPath", false));
    ASSERT_TRUE(user.openKey(kProductKey, false));
    // The product key holds no value of its own here, yet it exists as the parent of MRU.
    EXPECT_EQ(user.keyNames(), QStringList {QStringLiteral("MRU")});
    ASSERT_TRUE(user.openKey(QStringLiteral("MRU"), false)); // relative to the current key
    EXPECT_EQ(user.readString(QStringLiteral("MAIN")), list);
}

TEST_F(RegistryTest, AnEmptyCreatedKeyExistsAfterReopening)
{
    {
        Registry user(RegistryRoot::CurrentUser);
        EXPECT_TRUE(user.createKey(kProductKey + "\\MRU"));
        EXPECT_FALSE(user.createKey(kProductKey + "\\MRU"));
    }
    Registry user(RegistryRoot::CurrentUser);
    EXPECT_TRUE(user.keyExists(kProductKey));
    ASSERT_TRUE(user.openKey(kProductKey + "\\MRU", false));
    EXPECT_TRUE(user.valueNames().isEmpty());
    // The empty key must show no values at all, not even under this name.
    EXPECT_FALSE(user.valueExists(QStringLiteral("~key")));
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase)
{
    Registry machine(RegistryRoot::LocalMachine);
    ASSERT_TRUE(machine.openKey(kProductKey, true));
    machine.writeString(QStringLiteral("DataPath"), QStringLiteral("/uno"));
    ASSERT_TRUE(machine.openKey(QStringLiteral("\\software\\BRONTEL\\VTRVEZOR"), false));
    // The spelling used at creation is kept, whatever case the key is opened with; the path comes
    // back with slashes and without a leading one.
    EXPECT_EQ(machine.currentKey(), QStringLiteral("SOFTWARE/Brontel/vtrVezor"));
    EXPECT_EQ(machine.readString(QStringLiteral("datapath")), QStringLiteral("/uno"));
    // Another case of the same name overwrites the value instead of adding a second one, and the
    // first spelling stays.
    machine.writeString(QStringLiteral("DATAPATH"), QStringLiteral("/due"));
    EXPECT_EQ(machine.valueNames(), QStringList {QStringLiteral("DataPath")});
    EXPECT_EQ(machine.readString(QStringLiteral("DataPath")), QStringLiteral("/due"));
}

TEST_F(RegistryTest, ReadOnlyAccessRefusesEveryWrite)
{
    {
        Registry machine(RegistryRoot::LocalMachine);
        ASSERT_TRUE(machine.openKey(kProductKey, true));
        machine.writeString(QStringLiteral("BinPath"), QStringLiteral("/opt/valtor"));
    }
    // Taken after the writer is gone; the comparison at the end shows that no refused write
    // changed a byte of the file.
    const QByteArray before = QFile(Registry::filePath(RegistryRoot::LocalMachine)).exists()
        ? m_machine.read(QStringLiteral("a/valtor/registry.ini"))
        : QByteArray();
    Registry machine(RegistryRoot::LocalMachine, Registry::Access::ReadOnly);
    EXPECT_THROW(machine.openKey(kProductKey + "\\Nuova", true), RegistryError);
    ASSERT_TRUE(machine.openKey(kProductKey, false));
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; FAIL() is
    // reached only if nothing was thrown.
    try {
        machine.writeString(QStringLiteral("BinPath"), QStringLiteral("/tmp/altro"));
        FAIL() << "a read-only key was written";
    } catch (const RegistryError &e) {
        EXPECT_EQ(e.message(),
            QStringLiteral("La chiave di registro \\SOFTWARE\\Brontel\\vtrVezor è aperta in sola "
                           "lettura."));
    }
    EXPECT_THROW(machine.deleteValue(QStringLiteral("BinPath")), RegistryError);
    EXPECT_EQ(machine.readString(QStringLiteral("BinPath")), QStringLiteral("/opt/valtor"));
    EXPECT_EQ(m_machine.read(QStringLiteral("a/valtor/registry.ini")), before);
}

TEST_F(RegistryTest, DeletingAKeyKeepsItsParent)
{
    Registry user(RegistryRoot::CurrentUser);
    ASSERT_TRUE(user.openKey(kProductKey + "\\MRU", true));
    user.writeString(QStringLiteral("MAIN"), QStringLiteral("/a.RI3"));
    EXPECT_TRUE(user.deleteKey(kProductKey + "\\MRU"));
    // The deleted key was the current one, so none is open afterwards.
    EXPECT_TRUE(user.currentKey().isEmpty());
    EXPECT_FALSE(user.deleteKey(kProductKey + "\\MRU"));
    EXPECT_FALSE(user.keyExists(kProductKey + "\\MRU"));
    // The parent was made only on the way to MRU and holds no values, yet it must outlive its last
    // subkey.
    EXPECT_TRUE(user.keyExists(kProductKey));
}

} // namespace
