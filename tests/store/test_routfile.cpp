/*
 * Tests how a working folder is packed into one zip document and how a document is unpacked into a
 * new numbered folder. The fixture lays out temp, docs and work side by side in a temporary
 * folder, so each test can compare whole folder listings and notice leftovers as well as missing
 * files. Archives are read and built directly with libzip, which keeps the checks independent of
 * the code under test. Locks are taken with system calls to imitate another program. Most failure
 * tests also check that the previous document or the temporary folder is left as it was.
 */
#include "common/configurazione.h"
#include "platform/core/valtorerror.h"
#include "store/routfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// Hidden and system entries are included so that a forgotten temporary file can't escape the
// comparison. Sorting by name makes the lists comparable.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Unlike filesIn this also lists folders, which is needed to see leftover working folders.
QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Gives the names in the order stored in the archive, so comparing them also checks the order in
// which the save writes them. A file that can't be opened as a zip gives a marker entry, which
// makes the comparison fail readably.
QStringList membersOf(const QString &archive)
{
    QStringList names;
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    if (!z)
        return {"<not an archive>"};
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i)
        names << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), 0));
    // Closes the archive without writing anything back.
    zip_discard(z);
    return names;
}

// A file held open by another program: an exclusive advisory lock for the holder's lifetime.
class HeldOpen {
public:
    // A flock lock belongs to this open of the file and not to the process, so another open of the
    // same file conflicts with it even inside this test program.
    explicit HeldOpen(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY))
    {
        ::flock(m_fd, LOCK_EX);
    }
    // Closing the only descriptor also releases the lock.
    ~HeldOpen() { ::close(m_fd); }

private:
    int m_fd;
};

// A document being edited: the temporary folder, a working folder and the folder of the document files.
class DocumentFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(t.filePath("temp"));
        QDir().mkpath(t.filePath("docs"));
        // Working folders are created below this path, so the tests expect names such as temp/1.
        config.cTempPath = t.filePath("temp");
        work = t.filePath("work");
        QDir().mkpath(work);
        t.write("work/DATI.XML", "<DATAPACKET Version=\"2.0\"/>");
        t.write("work/IMMOBILI.XML", QByteArray("<ROW IDUNICO=\"1\"/>").repeated(200));
        // The "$" sorts before the letters, which is why this name comes first in the expected
        // lists.
        t.write("work/$DOC$001.JPG", QByteArray(3000, '\xd8'));
    }
    QString doc(const QString &name = "Rossi.RI3") const { return t.filePath("docs/" + name); }

    TempFolder t;
    Configurazione config;
    QString work;
};

TEST_F(DocumentFileTest, NameThatDoesNotExistGivesNewEmptyFolder)
{
    QList<int> progress;
    const QString folder = ApriDocumento(doc("Nuovo.RI3"), true, config, [&](int p) { progress << p; });
    EXPECT_EQ(folder, t.filePath("temp/1"));
    // A name without a file is a new document and not an error: the folder is created empty and no
    // progress is reported, even with the flag set.
    EXPECT_TRUE(entriesIn(folder).isEmpty());
    EXPECT_TRUE(progress.isEmpty());
    // temp/1 still exists from the first call, so the same name gets the next number.
    EXPECT_EQ(ApriDocumento(doc("Nuovo.RI3"), false, config), t.filePath("temp/2"));
}

TEST_F(DocumentFileTest, NextFolderIsTheFirstFreeNumber)
{
    for (const char *n : {"1", "2", "4"})
        QDir().mkpath(t.filePath(QString("temp/") + n));
    // 1, 2 and 4 are taken, so the gap at 3 is filled first. Then 3 and 4 are folders and 5 is a
    // plain file, which leaves 6.
    EXPECT_EQ(CreaCartellaLavoro(config.cTempPath), t.filePath("temp/3"));
    // Any entry takes the name, not only a folder.
    t.write("temp/5", "x");
    EXPECT_EQ(CreaCartellaLavoro(config.cTempPath), t.filePath("temp/6"));
}

TEST_F(DocumentFileTest, WorkingFolderIsPrivate)
{
    const QString folder = CreaCartellaLavoro(config.cTempPath);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // The mask keeps the permission bits along with setuid, setgid and sticky, so the folder must
    // have owner access and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(DocumentFileTest, MissingTemporaryFolderIsAnError)
{
    // Only the numbered folder is created; its parent has to exist already.
    EXPECT_THROW(CreaCartellaLavoro(t.filePath("manca")), ValtorError);
}

TEST_F(DocumentFileTest, SavedDocumentOpensWithTheSameFiles)
{
    // The result is the list of skipped files, so an empty text means that everything was stored.
    EXPECT_EQ(SalvaDocumento(work, doc()), QString());
    QList<int> progress;
    const QString folder = ApriDocumento(doc(), true, config, [&](int p) { progress << p; });
    EXPECT_EQ(filesIn(folder), filesIn(work));
    for (const QString &name : filesIn(work))
        EXPECT_EQ(t.read("temp/1/" + name), t.read("work/" + name)) << name.toStdString();
    // At least the opening 0 and the closing 100 must be reported; the values between may repeat
    // but not go back.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), 0);
    EXPECT_EQ(progress.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    progress.clear();
    // With the flag off the callback is not called, even though it is passed and the document
    // exists.
    ApriDocumento(doc(), false, config, [&](int p) { progress << p; });
    EXPECT_TRUE(progress.isEmpty());
}

TEST_F(DocumentFileTest, FirstSaveWritesNoBackup)
{
    SalvaDocumento(work, doc());
    EXPECT_EQ(filesIn(t.filePath("docs")), QStringList {"Rossi.RI3"});
}

TEST_F(DocumentFileTest, PreviousFileBecomesTheBackup)
{
    t.write("docs/Rossi.RI3", "previous document");
    // An older backup must not stop the save; it is replaced by the file being overwritten.
    t.write("docs/Rossi.~RI", "old backup");
    SalvaDocumento(work, doc());
    EXPECT_EQ(filesIn(t.filePath("docs")), QStringList({"Rossi.RI3", "Rossi.~RI"}));
    EXPECT_EQ(t.read("docs/Rossi.~RI"), "previous document");
    EXPECT_EQ(membersOf(doc()), QStringList({"$DOC$001.JPG", "DATI.XML", "IMMOBILI.XML"}));

    // One generation only: the next save replaces the backup with the document just written.
    const QByteArray second = t.read("docs/Rossi.RI3");
    SalvaDocumento(work, doc());
    EXPECT_EQ(t.read("docs/Rossi.~RI"), second);
}

TEST_F(DocumentFileTest, SaveKeepsThePermissionsOfThePreviousFile)
{
    t.write("docs/Rossi.RI3", "previous document");
    // Owner read and write plus group read is 0640. The new archive is a different file, so these
    // permissions have to be carried over to it.
    QFile::setPermissions(doc(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    SalvaDocumento(work, doc());
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(doc()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DocumentFileTest, FilesHeldOpenAreSkippedAndListed)
{
    t.write("work/SCANSIONE.PDF", "pdf");
    t.write("work/ALLEGATO.DOC", "doc");
    HeldOpen scan(t.filePath("work/SCANSIONE.PDF"));
    HeldOpen attachment(t.filePath("work/ALLEGATO.DOC"));
    // The save succeeds without the held files and names them sorted, not in the order they were
    // locked, each line ending with CR LF.
    EXPECT_EQ(SalvaDocumento(work, doc()), "- ALLEGATO.DOC\r\n- SCANSIONE.PDF\r\n");
    EXPECT_EQ(membersOf(doc()), QStringList({"$DOC$001.JPG", "DATI.XML", "IMMOBILI.XML"}));
}

TEST_F(DocumentFileTest, RecordLocksCountAsHeldOpen)
{
    t.write("work/PERIZIA.DOC", "doc");
    const int fd = ::open(QFile::encodeName(t.filePath("work/PERIZIA.DOC")).constData(), O_RDWR);
    // Value initialisation leaves l_start and l_len at 0, and a length of 0 means up to the end of
    // the file, so the lock covers all of it.
    struct flock record { };
    // A shared lock is enough to count as held. Record locks belong to the process, and the save
    // runs in this same process, so a plain fcntl query would not report this one.
    record.l_type = F_RDLCK;
    record.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &record), 0);
    EXPECT_EQ(SalvaDocumento(work, doc()), "- PERIZIA.DOC\r\n");
    ::close(fd);
    // Closing the descriptor released the lock, so the file is stored again and nothing is listed.
    EXPECT_EQ(SalvaDocumento(work, doc()), "");
}

TEST_F(DocumentFileTest, TableHeldOpenStopsTheSave)
{
    t.write("docs/Rossi.RI3", "previous document");
    // A table can't be left out like an attachment, since the document would lose its data; the
    // whole save has to fail.
    HeldOpen table(t.filePath("work/IMMOBILI.XML"));
    // A try block and not EXPECT_THROW, because the message must name the table.
    try {
        SalvaDocumento(work, doc());
        FAIL() << "saved";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains("\"IMMOBILI.XML\"")) << e.message().toStdString();
    }
    // Neither a backup nor a temporary archive may remain beside the untouched document.
    EXPECT_EQ(filesIn(t.filePath("docs")), QStringList {"Rossi.RI3"});
    EXPECT_EQ(t.read("docs/Rossi.RI3"), "previous document");
}

TEST_F(DocumentFileTest, OnlyOrdinaryFilesOfTheFolderAreStored)
{
    t.write("work/SUB/DENTRO.TXT", "in a subfolder");
    t.write("work/.nascosto", "hidden");
    // QFile::link makes symbolic links here. One points to a folder and one to a regular file;
    // both are left out, as are the subfolder and the hidden file.
    QFile::link(t.filePath("docs"), t.filePath("work/LINK"));
    QFile::link(t.filePath("work/DATI.XML"), t.filePath("work/LINK.XML"));
    SalvaDocumento(work, doc());
    EXPECT_EQ(membersOf(doc()), QStringList({"$DOC$001.JPG", "DATI.XML", "IMMOBILI.XML"}));
}

TEST_F(DocumentFileTest, SaveInterruptedAfterTheTemporaryArchiveLeavesTheOldFile)
{
    t.write("docs/Rossi.RI3", "previous document");
    t.write("docs/Rossi.~RI", "old backup");
    // The third argument is called with the path of the finished temporary archive. Throwing from
    // it stands for a failure at that moment: the error must reach the caller, with the document
    // and its backup unchanged and no extra file in docs.
    EXPECT_THROW(SalvaDocumento(work, doc(),
                     [](const QString &temporary) {
                         EXPECT_TRUE(QFile::exists(temporary));
                         throw ValtorError("disco pieno");
                     }),
        ValtorError);
    EXPECT_EQ(filesIn(t.filePath("docs")), QStringList({"Rossi.RI3", "Rossi.~RI"}));
    EXPECT_EQ(t.read("docs/Rossi.RI3"), "previous document");
    EXPECT_EQ(t.read("docs/Rossi.~RI"), "old backup");
}

TEST_F(DocumentFileTest, TargetThatCannotBeReplacedIsLeftAsItWas)
{
    // Writing a file below Rossi.RI3 turns that name into a folder, which the archive cannot
    // replace.
    t.write("docs/Rossi.RI3/dentro", "a folder in the way");
    EXPECT_THROW(SalvaDocumento(work, doc()), ValtorError);
    EXPECT_EQ(entriesIn(t.filePath("docs")), QStringList {"Rossi.RI3"});
    EXPECT_EQ(t.read("docs/Rossi.RI3/dentro"), "a folder in the way");
}

TEST_F(DocumentFileTest, MissingWorkingFolderDoesNotEmptyTheDocument)
{
    t.write("docs/Rossi.RI3", "previous document");
    // A missing folder must not be taken for an empty one, which would replace the document with
    // an archive without members.
    EXPECT_THROW(SalvaDocumento(t.filePath("manca"), doc()), ValtorError);
    EXPECT_EQ(t.read("docs/Rossi.RI3"), "previous document");
}

TEST_F(DocumentFileTest, DamagedDocumentLeavesNoWorkingFolder)
{
    // Begins like a zip member header but has no valid archive behind it, so the failure comes
    // from reading the archive and not from a missing file.
    t.write("docs/Rossi.RI3", "PK\x03\x04 troncato e rovinato");
    EXPECT_THROW(ApriDocumento(doc(), true, config), ValtorError);
    // The working folder must not stay behind after a failed opening.
    EXPECT_TRUE(entriesIn(config.cTempPath).isEmpty());
}

// A member unpacking to a thousand times its packed size fills the disk, not a document: refused before anything
// is written, naming the document. Real contents, even a table of many empty rows, open.
TEST_F(DocumentFileTest, AThousandfoldMemberIsRefusedAndRealContentsOpen)
{
    const auto pacchetto = [&](const QString &cNome, const QList<std::pair<const char *, QByteArray>> &membri) {
        int code = 0;
        zip_t *z = zip_open(QFile::encodeName(doc(cNome)).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // libzip reads the buffers only in zip_close, and the last argument of zip_source_buffer
        // leaves their ownership here. This vector therefore keeps the contents alive until the
        // archive is closed.
        std::vector<QByteArray> dati;
        dati.reserve(size_t(membri.size()));
        for (const auto &[nome, contenuto] : membri) {
            dati.push_back(contenuto);
            zip_file_add(
                z, nome, zip_source_buffer(z, dati.back().constData(), zip_uint64_t(dati.back().size()), 0), 0);
        }
        EXPECT_EQ(zip_close(z), 0);
        return doc(cNome);
    };
    // 50000 nearly equal rows shrink a lot when packed. This is the honest extreme that the limit
    // has to let through.
    QByteArray righe = "<DATAPACKET Version=\"2.0\"><ROWDATA>";
    for (int i = 1; i <= 50000; ++i)
        righe += "<ROW RowState=\"4\" IDUNICO=\"" + QByteArray::number(i) + "\"/>";
    righe += "</ROWDATA></DATAPACKET>";
    // 3 MiB of varied bytes, so that this member, like a real photo, is not one repeated value.
    QByteArray foto(3 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < foto.size(); ++i)
        foto[i] = char((i * 2654435761u) >> 13);
    const QString reale = pacchetto(QStringLiteral("Reale.RI3"),
        {{"SUPERFICI.XML", righe}, {"DATI.XML", "<DATAPACKET Version=\"2.0\"/>"}, {"$DOC$001.JPG", foto}});
    const QString aperta = ApriDocumento(reale, false, config);
    EXPECT_EQ(filesIn(aperta), QStringList({"$DOC$001.JPG", "DATI.XML", "SUPERFICI.XML"}));
    EXPECT_EQ(QFileInfo(QDir(aperta).filePath("SUPERFICI.XML")).size(), righe.size());

    // 32 MiB of zeros, 33,554,432 bytes. The size check below confirms that the whole archive is
    // under 200,000 bytes, a shrinkage of more than 167 times.
    const QString bomba = pacchetto(
        QStringLiteral("Bomba.RI3"), {{"DATI.XML", "<DATAPACKET/>"}, {"IMMOBILI.XML", QByteArray(32 << 20, '\0')}});
    EXPECT_LT(QFileInfo(bomba).size(), 200'000);
    // The folder of the first document is still there, so the listing is compared with this
    // snapshot and not with an empty list.
    const QStringList prima = entriesIn(config.cTempPath);
    try {
        ApriDocumento(bomba, false, config);
        ADD_FAILURE() << "opened";
    } catch (const ValtorError &e) {
        EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(bomba))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("compresso in modo anomalo"))) << e.message().toStdString();
    }
    EXPECT_EQ(entriesIn(config.cTempPath), prima);
}

struct HostileDocumentCase {
    const char *name;
    const char *member;
    const char *landsAs;
};
VALTOR_PRINT_CASE_NAME(HostileDocumentCase)

class MembersOfAnotherArchive : public DocumentFileTest, public ::testing::WithParamInterface<HostileDocumentCase> { };

// A member's path must not decide where it is written. Keeping "../x" would place x beside folder
// 1 in temp, so the listings of temp and of the level above are checked too; only the last part of
// the name is used, inside the working folder.
TEST_P(MembersOfAnotherArchive, LandInTheWorkingFolderByTheirBareName)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(doc()).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_file_add(z, GetParam().member, zip_source_buffer(z, "dati", 4, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
    const QString folder = ApriDocumento(doc(), false, config);
    EXPECT_EQ(filesIn(folder), QStringList {GetParam().landsAs});
    EXPECT_EQ(entriesIn(config.cTempPath), QStringList {"1"});
    EXPECT_EQ(entriesIn(t.path()), QStringList({"docs", "temp", "work"}));
}

INSTANTIATE_TEST_SUITE_P(DocumentFile, MembersOfAnotherArchive,
    ::testing::Values(HostileDocumentCase {"folder_part", "PRATICA/DATI.XML", "DATI.XML"},
        HostileDocumentCase {"parent", "../x", "x"}, HostileDocumentCase {"absolute", "/tmp/x", "x"}),
    [](const auto &info) { return std::string(info.param.name); });

struct BackupNameCase {
    const char *name;
    const char *file;
    const char *backup;
};
VALTOR_PRINT_CASE_NAME(BackupNameCase)

class BackupNames : public ::testing::TestWithParam<BackupNameCase> { };

TEST_P(BackupNames, FollowTheRule)
{
    EXPECT_EQ(NomeFileBackup(QString("/d/") + GetParam().file), QString("/d/") + GetParam().backup);
}

// The last three characters of the name are replaced by "~" and the first two of the extension.
// "Rossi.ABCD" loses "BCD" and gains "~AB", giving "Rossi.A~AB"; "a.b" is used up entirely and
// becomes "~b", with the folder untouched; "Rossi" has no extension, so it loses "ssi" and gains
// only "~".
INSTANTIATE_TEST_SUITE_P(DocumentFile, BackupNames,
    ::testing::Values(BackupNameCase {"document", "Rossi.RI3", "Rossi.~RI"},
        BackupNameCase {"lower_case", "rossi.ri3", "rossi.~ri"},
        BackupNameCase {"long_extension", "Rossi.ABCD", "Rossi.A~AB"},
        BackupNameCase {"short_name_stays_in_its_folder", "a.b", "~b"},
        BackupNameCase {"no_extension", "Rossi", "Ro~"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
