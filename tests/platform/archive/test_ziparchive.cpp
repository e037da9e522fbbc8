/*
 * Checks ZipWriter and ZipReader on real archives in a temporary folder: contents coming back
 * unchanged, the choice of compression, member names, limits and what remains after a failure.
 * Archives with awkward names, modes or sizes are built directly with libzip by writeRawArchive,
 * so the reader meets them without ZipWriter in between. A writer's archive exists only after
 * commit. An archive that is refused or damaged must raise ArchiveError and leave no file in the
 * output folder.
 */
#include "platform/archive/ziparchive.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

struct RawMember {
    const char *name;
    QByteArray content;
    // Octal 0100644 is a regular file, writable by its owner and readable by everyone; the folder
    // and execute-bit tests pass other modes.
    zip_uint32_t unixMode = 0100644;
};

// An archive made elsewhere, member names exactly as given.
void writeRawArchive(const QString &path, const std::vector<RawMember> &members)
{
    int code = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(z, nullptr);
    // libzip does not copy a buffer given with a last argument of 0 and reads it only in
    // zip_close, so the bytes must live until then. Growing the vector is harmless, because a
    // moved QByteArray keeps its data at the same address.
    std::vector<QByteArray> keep;
    for (const RawMember &m : members) {
        keep.push_back(m.content);
        zip_source_t *s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        const zip_int64_t i = zip_file_add(z, m.name, s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << m.name;
        // The Unix mode belongs in the upper 16 bits of the external attributes, hence the shift.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, m.unixMode << 16);
    }
    // The archive is written to disk here, while keep still holds the contents.
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a result that depends on how well they
    // compress does not vary.
    QRandomGenerator gen(42);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(gen.bounded(256));
    return bytes;
}

// Takes the compression method from the archive's own entry for the member, without unpacking it.
zip_uint16_t methodOf(const QString &archive, const char *name)
{
    zip_t *z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, nullptr);
    zip_stat_t st;
    zip_stat(z, name, 0, &st);
    const zip_uint16_t method = st.comp_method;
    // Closes the archive without writing anything back.
    zip_discard(z);
    return method;
}

QStringList filesIn(const QString &folder)
{
    // Hidden and system entries are listed too, so a leftover temporary with a dot name would be
    // noticed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(ZipArchive, WrittenFilesComeBackByteForByte)
{
    TempFolder t;
    const QString text = t.write("DATI.XML", QByteArray("<DATAPACKET/>").repeated(1000));
    const QString photo = t.write("$DOC$001.JPG", randomBytes(300000));
    const QString empty = t.write("VUOTO.TXT", {});
    {
        ZipWriter w(t.filePath("doc.RI3"));
        w.addFile("DATI.XML", text);
        w.addFile("$DOC$001.JPG", photo);
        w.addFile("VUOTO.TXT", empty);
        w.commit();
    }
    ZipReader r(t.filePath("doc.RI3"));
    // The names come back in the order in which the files were added.
    EXPECT_EQ(r.fileNames(), QStringList({"DATI.XML", "$DOC$001.JPG", "VUOTO.TXT"}));
    std::vector<int> percents;
    r.extractAll(t.filePath("out"), [&](int p) { percents.push_back(p); });
    EXPECT_EQ(t.read("out/DATI.XML"), t.read("DATI.XML"));
    EXPECT_EQ(t.read("out/$DOC$001.JPG"), t.read("$DOC$001.JPG"));
    EXPECT_TRUE(QFile::exists(t.filePath("out/VUOTO.TXT")));
    ASSERT_FALSE(percents.empty());
    // Progress must start at 0, end at 100 and never go back; the same value may come twice.
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

// Members given as bytes, an empty one among them (whose buffer once leaked), come back as they were.
TEST(ZipArchive, MembersGivenAsBytesComeBackAnEmptyOneToo)
{
    TempFolder t;
    {
        ZipWriter w(t.filePath("a.xlsx"));
        w.addData("vuoto.xml", QByteArray());
        w.addData("foglio.xml", QByteArray("<foglio/>"));
        w.commit();
    }
    const auto membri = readZipPackage(t.filePath("a.xlsx"), ZipLimits {});
    // Fatal, because the lines below index both members.
    ASSERT_EQ(membri.size(), 2u);
    EXPECT_EQ(membri[0].first, QStringLiteral("vuoto.xml"));
    EXPECT_TRUE(membri[0].second.isEmpty());
    EXPECT_EQ(membri[1].second, QByteArray("<foglio/>"));
}

TEST(ZipArchive, TextIsDeflatedAndIncompressibleDataStored)
{
    TempFolder t;
    ZipWriter w(t.filePath("a.zip"));
    w.addFile("T.XML", t.write("T.XML", QByteArray("abcdefgh").repeated(5000)));
    w.addFile("R.BIN", t.write("R.BIN", randomBytes(200000)));
    // These 20000 repetitive bytes would shrink as well as T.XML does, so finding them stored
    // shows that the choice does not rest on the content.
    w.addFile("P.JPG", t.write("P.JPG", QByteArray("same").repeated(5000)));
    w.commit();
    EXPECT_EQ(methodOf(t.filePath("a.zip"), "T.XML"), ZIP_CM_DEFLATE);
    EXPECT_EQ(methodOf(t.filePath("a.zip"), "R.BIN"), ZIP_CM_STORE);
    // Pictures are stored without trying to deflate them.
    EXPECT_EQ(methodOf(t.filePath("a.zip"), "P.JPG"), ZIP_CM_STORE);
}

TEST(ZipArchive, ArchiveWithoutMembersIsReadable)
{
    TempFolder t;
    ZipWriter w(t.filePath("empty.zip"));
    // By default libzip leaves no file when an archive without members is closed, so this case
    // does not come for free to a writer built on it.
    w.commit();
    ZipReader r(t.filePath("empty.zip"));
    EXPECT_TRUE(r.fileNames().isEmpty());
}

TEST(ZipArchive, UncommittedWriterLeavesNoFile)
{
    TempFolder t;
    {
        ZipWriter w(t.filePath("a.zip"));
        // The writer goes out of scope with a member added but no commit, and must leave nothing
        // at the target path.
        w.addFile("T.XML", t.write("T.XML", "x"));
    }
    EXPECT_FALSE(QFile::exists(t.filePath("a.zip")));
}

// A member name as stored in the archive, and the file name it must have in the output folder.
struct MemberNameCase {
    const char *name;
    const char *member;
    const char *landsAs;
};
VALTOR_PRINT_CASE_NAME(MemberNameCase)

class MemberNames : public ::testing::TestWithParam<MemberNameCase> { };

TEST_P(MemberNames, LandByTheirBareName)
{
    TempFolder t;
    writeRawArchive(t.filePath("a.zip"), {{GetParam().member, "contenuto"}});
    ZipReader r(t.filePath("a.zip"));
    r.extractAll(t.filePath("out"));
    EXPECT_EQ(filesIn(t.filePath("out")), QStringList {GetParam().landsAs});
    EXPECT_EQ(t.read(QString("out/") + GetParam().landsAs), "contenuto");
    // A name such as ../x, if followed, would land here beside a.zip. Only files are listed, so
    // the out folder itself does not count.
    EXPECT_EQ(filesIn(t.path()), QStringList {"a.zip"});
}

// Slashes, backslashes and a drive prefix all end the folder part: C:\TEMP\x and C:x both land as
// x. The case names use only letters and underscores because googletest accepts no other
// punctuation in a test name.
INSTANTIATE_TEST_SUITE_P(ZipArchive, MemberNames,
    ::testing::Values(MemberNameCase {"folder_part", "FOTO/$DOC$001.JPG", "$DOC$001.JPG"},
        MemberNameCase {"backslash_folder", "FOTO\\A.PDF", "A.PDF"}, MemberNameCase {"parent_folder", "../x", "x"},
        MemberNameCase {"deep_parent", "a/../../../x", "x"}, MemberNameCase {"absolute", "/etc/x", "x"},
        MemberNameCase {"drive", "C:\\TEMP\\x", "x"}, MemberNameCase {"drive_relative", "C:x", "x"}),
    [](const auto &info) { return std::string(info.param.name); });

struct HostileCase {
    const char *name;
    const char *member;
};
VALTOR_PRINT_CASE_NAME(HostileCase)

class HostileNames : public ::testing::TestWithParam<HostileCase> { };

TEST_P(HostileNames, AreRefusedBeforeAnythingIsWritten)
{
    TempFolder t;
    // The good member stands first, so a reader that wrote as it went and took nothing back would
    // leave DATI.XML behind.
    writeRawArchive(t.filePath("a.zip"), {{"DATI.XML", "ok"}, {GetParam().member, "x"}});
    try {
        // Opening is inside the try as well: the refusal may come from the constructor or from
        // extractAll.
        ZipReader r(t.filePath("a.zip"));
        r.extractAll(t.filePath("out"));
        FAIL() << "accepted";
    } catch (const ArchiveError &e) {
        EXPECT_TRUE(e.message().contains("non")) << e.message().toStdString();
    }
    EXPECT_TRUE(filesIn(t.filePath("out")).isEmpty());
}

// The name a/.. has a folder part, but what remains without it is "..", which is no file name. The
// last three cases hold control characters.
INSTANTIATE_TEST_SUITE_P(ZipArchive, HostileNames,
    ::testing::Values(HostileCase {"dot_dot", "a/.."}, HostileCase {"dot", "."}, HostileCase {"newline", "a\nb"},
        HostileCase {"escape", "\x1b[2J"}, HostileCase {"delete_char", "a\x7f"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZipArchive, FolderEntriesAreSkipped)
{
    TempFolder t;
    // Octal 040755 marks a folder; its name ends in a slash, so no bare name is left to write.
    writeRawArchive(t.filePath("a.zip"), {{"FOTO/", {}, 040755}, {"FOTO/A.TXT", "a"}});
    ZipReader r(t.filePath("a.zip"));
    r.extractAll(t.filePath("out"));
    EXPECT_EQ(filesIn(t.filePath("out")), QStringList {"A.TXT"});
}

TEST(ZipArchive, ExtractedFilesGetNoExecuteBits)
{
    TempFolder t;
    // Octal 0104777 is a regular file with the set-user-ID bit and every permission granted.
    writeRawArchive(t.filePath("a.zip"), {{"run.sh", "#!/bin/sh\n", 0104777}});
    ZipReader r(t.filePath("a.zip"));
    r.extractAll(t.filePath("out"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(t.filePath("out/run.sh")).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask 07111 covers set-user-ID, set-group-ID, the sticky bit and the three execute bits;
    // none may survive.
    EXPECT_EQ(st.st_mode & 07111, 0u);
}

TEST(ZipArchive, LaterMemberOfTheSameNameWins)
{
    TempFolder t;
    // Both members come down to X.TXT once their folders are dropped, so the second overwrites the
    // first.
    writeRawArchive(t.filePath("a.zip"), {{"A/X.TXT", "primo"}, {"B/X.TXT", "secondo"}});
    ZipReader r(t.filePath("a.zip"));
    r.extractAll(t.filePath("out"));
    EXPECT_EQ(t.read("out/X.TXT"), "secondo");
}

struct LimitCase {
    const char *name;
    ZipLimits limits;
};
VALTOR_PRINT_CASE_NAME(LimitCase)

class Limits : public ::testing::TestWithParam<LimitCase> { };

TEST_P(Limits, OversizedArchivesAreRefused)
{
    TempFolder t;
    // Three members of 600, 600 and 1 bytes, 1201 in total; each case sets one limit too low for
    // them.
    writeRawArchive(
        t.filePath("a.zip"), {{"A.TXT", QByteArray(600, 'a')}, {"B.TXT", QByteArray(600, 'b')}, {"C.TXT", "c"}});
    try {
        ZipReader r(t.filePath("a.zip"), GetParam().limits);
        r.extractAll(t.filePath("out"));
        FAIL() << "accepted";
    } catch (const ArchiveError &e) {
        EXPECT_TRUE(e.message().startsWith("Impossibile leggere l'archivio")) << e.message().toStdString();
    }
    EXPECT_TRUE(filesIn(t.filePath("out")).isEmpty());
}

// The limits are given as member size, total size and member count: 600 exceeds 500, 1201 exceeds
// 1000, and 3 members exceed 2. The other two values in each case are wide enough not to
// interfere.
INSTANTIATE_TEST_SUITE_P(ZipArchive, Limits,
    ::testing::Values(LimitCase {"member_size", {500, 1 << 20, 100}}, LimitCase {"total_size", {1000, 1000, 100}},
        LimitCase {"member_count", {1000, 1 << 20, 2}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZipArchive, NotAnArchiveFailsOnOpening)
{
    TempFolder t;
    t.write("a.RI3", "questo non è un archivio, solo testo qualsiasi per riempire");
    try {
        // Only the constructor is called, so the error must come from opening and not wait for
        // extraction.
        ZipReader r(t.filePath("a.RI3"));
        FAIL() << "accepted";
    } catch (const ArchiveError &e) {
        EXPECT_TRUE(e.message().startsWith("Impossibile leggere l'archivio")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("a.RI3"));
        // The reason in Italian, not the library's English.
        EXPECT_TRUE(e.message().contains("non è un archivio ZIP")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("Not a zip")) << e.message().toStdString();
    }
}

TEST(ZipArchive, DamagedMemberRemovesWhatWasExtracted)
{
    TempFolder t;
    writeRawArchive(t.filePath("a.zip"), {{"A.TXT", "primo file intatto"}, {"B.TXT", QByteArray(5000, 'b')}});
    QByteArray bytes = t.read("a.zip");
    // Damage the deflated data of the second member (after its local header).
    const qsizetype at = bytes.indexOf("B.TXT") + 5 + 10;
    // The first B.TXT in the file is the one in the local header, since the central directory
    // comes last. XOR with a non-zero value is certain to change each of the 8 bytes.
    for (int i = 0; i < 8; ++i)
        bytes[at + i] = char(bytes[at + i] ^ 0x5a);
    t.write("a.zip", bytes);
    // Opening must still succeed: the directory at the end of the archive is untouched, and the
    // damage shows only when the data is read.
    ZipReader r(t.filePath("a.zip"));
    EXPECT_THROW(r.extractAll(t.filePath("out")), ArchiveError);
    // A.TXT is intact and comes first, yet it must go too: extraction leaves all the files or
    // none.
    EXPECT_TRUE(filesIn(t.filePath("out")).isEmpty());
}

} // namespace
