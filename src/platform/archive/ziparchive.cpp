/*
 * Reads and writes ZIP archives through libzip and reports failures as ArchiveError with Italian
 * texts. ZipReader checks the directory in its constructor, and extractAll then unpacks the listed
 * members flat into one folder; readZipPackage instead returns the members in memory under their
 * full names. Both check the declared sizes against ZipLimits before unpacking and hold each
 * member to its declared size while reading. ZipWriter queues members that libzip reads and writes
 * at commit; a writer destroyed before commit discards them.
 */
#include "ziparchive.h"

#include "platform/core/valtorerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

// libzip's texts are English: the user reads the reason in Italian.
QString libzipMessage(zip_error_t *error)
{
    // The second code is an errno only for errors of the system type; for others, such as zlib's,
    // it has another meaning and is left out.
    const int system = zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
    const QString withSystem = system ? QStringLiteral(" (%1)").arg(systemErrorText(system)) : QString();
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("il file non è un archivio ZIP");
    case ZIP_ER_INCONS:
        return QStringLiteral("l'archivio è danneggiato");
    case ZIP_ER_CRC:
        return QStringLiteral("il controllo di integrità non è riuscito: l'archivio è danneggiato");
    case ZIP_ER_ZLIB:
        return QStringLiteral("i dati compressi sono danneggiati");
    case ZIP_ER_EOF:
        return QStringLiteral("l'archivio è incompleto");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("il metodo di compressione non è supportato");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("l'archivio è protetto da una password");
    case ZIP_ER_MEMORY:
        return QStringLiteral("memoria insufficiente");
    case ZIP_ER_NOENT:
        return QStringLiteral("il file non esiste");
    case ZIP_ER_EXISTS:
        return QStringLiteral("il file esiste già");
    case ZIP_ER_OPEN:
        return QStringLiteral("impossibile aprire il file") + withSystem;
    case ZIP_ER_READ:
        return QStringLiteral("errore di lettura") + withSystem;
    case ZIP_ER_WRITE:
        return QStringLiteral("errore di scrittura") + withSystem;
    case ZIP_ER_SEEK:
        return QStringLiteral("errore di posizionamento nel file") + withSystem;
    case ZIP_ER_CLOSE:
        return QStringLiteral("errore nella chiusura del file") + withSystem;
    case ZIP_ER_TMPOPEN:
        return QStringLiteral("impossibile creare il file temporaneo") + withSystem;
    case ZIP_ER_RENAME:
        return QStringLiteral("impossibile sostituire il file") + withSystem;
    case ZIP_ER_REMOVE:
        return QStringLiteral("impossibile eliminare il file") + withSystem;
    case ZIP_ER_RDONLY:
        return QStringLiteral("l'archivio è in sola lettura");
    // A code without its own text keeps its number, so the cause can still be traced.
    default:
        return QStringLiteral("errore dell'archivio ZIP n. %1").arg(zip_error_code_zip(error)) + withSystem;
    }
}

// The error belongs to the archive, so the text must be built before the archive is discarded.
QString archiveMessage(struct zip *archive)
{
    return libzipMessage(zip_get_error(archive));
}

// Formats that are compressed already: deflating them only costs time.
const QSet<QString> &compressedSuffixes()
{
    // Entries must be lower case and without the dot, because worthDeflating looks up the suffix
    // in that form.
    static const QSet<QString> suffixes {"jpg", "jpeg", "jpe", "png", "gif", "tif", "tiff", "webp", "heic", "zip",
        "ri3", "xlsx", "xlsm", "docx", "pptx", "odt", "ods", "odp", "qel", "7z", "rar", "gz", "bz2", "xz", "mp3", "mp4",
        "m4a", "mov", "avi", "mkv"};
    return suffixes;
}

[[noreturn]] void refuseControlCharacters()
{
    // The name is not quoted, so its control characters do not end up in the message.
    throw ArchiveError(QStringLiteral("Il nome di un file contenuto nell'archivio contiene caratteri non ammessi."));
}

// How much of a file's beginning worthDeflating compresses as a trial.
constexpr qint64 sampleSize = 128 * 1024;

} // namespace

// Reduces a member's name to its last component: "foto\casa/1.jpg" gives "1.jpg". A folder entry
// gives an empty name, which callers skip; a name that cannot be a file's throws.
QString zipMemberFileName(const QString &memberName)
{
    if (memberName.endsWith(u'/') || memberName.endsWith(u'\\'))
        return {};
    QString name = memberName;
    // Both separators count, whichever comes last; without any, both searches give -1 and the name
    // stays whole.
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    if (slash >= 0)
        name = name.mid(slash + 1);
    // A drive prefix may be left when no slash follows it: "C:nota.txt" becomes "nota.txt".
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        name = name.mid(2);
    // The category test also finds control characters above 0x7f, such as U+0085.
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            refuseControlCharacters();
    }
    // The name can be empty here when it was only a drive prefix, such as "C:".
    if (name.isEmpty() || name == u"." || name == u"..")
        throw ArchiveError(QStringLiteral("Il nome \"%1\" contenuto nell'archivio non è valido.").arg(memberName));
    return name;
}

ZipReader::ZipReader(const QString &archivePath, const ZipLimits &limits)
    : m_path(archivePath)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        // A failed zip_open gives no archive to ask, only a code: a temporary error object turns
        // it into text and is released before fail throws.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString detail = libzipMessage(&error);
        zip_error_fini(&error);
        fail(detail);
    }
    // A destructor does not run for a constructor that throws: the archive is closed here.
    try {
        readDirectory(limits);
    } catch (...) {
        zip_discard(m_zip);
        m_zip = nullptr;
        throw;
    }
}

namespace {

// A large member whose unpacked size is beyond the allowed multiple of its packed size.
bool tooCompressed(const zip_stat_t &st, const ZipLimits &limits)
{
    // The test is off with a ratio of zero or less, and passes members of unknown size or not
    // above ratioFrom.
    if (limits.maxRatio <= 0 || !(st.valid & ZIP_STAT_SIZE) || qint64(st.size) <= limits.ratioFrom)
        return false;
    const qint64 packed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
    // Integer division: with a limit of 100, 100,999 bytes packed into 1,000 still pass and
    // 101,000 do not. A large member with no packed size is refused as well.
    return packed <= 0 || qint64(st.size) / packed > limits.maxRatio;
}

} // namespace

// Fills m_members and m_totalSize, on which extractAll relies. It works on declared figures alone
// and unpacks nothing, so a refusal leaves no file behind.
void ZipReader::readDirectory(const ZipLimits &limits)
{
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0)
        fail(archiveMessage(m_zip));
    // Folder entries count here, although they are skipped below.
    if (count > limits.maxMembers)
        fail(QStringLiteral("contiene troppi file (%1)").arg(count));
    m_members.reserve(size_t(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            fail(archiveMessage(m_zip));
        const QString memberName = QString::fromUtf8(st.name ? st.name : "");
        // Legacy-encoded names would turn control bytes into symbols: check the raw bytes too.
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        for (const char *p = raw; p && *p; ++p) {
            if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f)
                refuseControlCharacters();
        }
        const QString fileName = zipMemberFileName(memberName);
        if (fileName.isEmpty())
            continue;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            fail(QStringLiteral("il file \"%1\" è protetto da password").arg(fileName));
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        // A declared size too large for a signed 64-bit number turns negative, hence the first
        // test.
        if (size < 0 || size > limits.maxMemberSize)
            fail(QStringLiteral("il file \"%1\" supera la dimensione massima consentita").arg(fileName));
        if (tooCompressed(st, limits))
            fail(QStringLiteral("il file \"%1\" è compresso in modo anomalo (oltre 1:%2)")
                     .arg(fileName)
                     .arg(limits.maxRatio));
        // Tested after each addition, so the sum passes the limit by one member at most.
        m_totalSize += size;
        if (m_totalSize > limits.maxTotalSize)
            fail(QStringLiteral("il contenuto supera la dimensione massima consentita"));
        // The archive's own index is kept: skipped folder entries make it differ from the position
        // in m_members.
        m_members.push_back({zip_uint64_t(i), fileName, size});
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipReader::fail(const QString &detail) const
{
    throw ArchiveError(
        QStringLiteral("Impossibile leggere l'archivio \"%1\": %2.").arg(QDir::toNativeSeparators(m_path), detail));
}

// In archive order; names that differ only by their folder appear more than once.
QStringList ZipReader::fileNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_members.size()));
    for (const Member &m : m_members)
        names << m.fileName;
    return names;
}

// Unpacks all members or, on a failure, removes the files it has written. A folder created here
// stays.
void ZipReader::extractAll(const QString &folder, const std::function<void(int)> &progress)
{
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        fail(QStringLiteral("impossibile creare la cartella \"%1\"").arg(QDir::toNativeSeparators(folder)));
    // Room for every member first: a document that cannot be unpacked whole is not begun.
    const QStorageInfo disk(folder);
    // A negative figure means the free space is unknown, and the check is skipped. In the message
    // the need is rounded up and the available space down to whole MB.
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < m_totalSize)
        fail(QStringLiteral("spazio insufficiente sul disco della cartella \"%1\" (servono %2 MB, disponibili %3 MB)")
                 .arg(QDir::toNativeSeparators(folder))
                 .arg((m_totalSize + (1 << 20) - 1) >> 20)
                 .arg(disk.bytesAvailable() >> 20));
    QStringList written;
    QSet<QString> writtenSet; // looked up for every member: a list would make a large archive quadratic
    auto cleanUp = [&] {
        for (const QString &path : written)
            QFile::remove(path);
    };
    std::vector<char> buffer(1 << 20);
    qint64 done = 0;
    // No percentage equals -1, so the first report always reaches the callback.
    int lastPercent = -1;
    auto report = [&] {
        if (!progress)
            return;
        // With 3,000,000 bytes in all, the first full buffer of 1,048,576 gives 34. An archive
        // with nothing to unpack is at 100 at once.
        const int percent = m_totalSize > 0 ? int(done * 100 / m_totalSize) : 100;
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    };
    report();
    // The callback runs inside this block too: if it throws, extraction stops and the files are
    // removed.
    try {
        for (const Member &m : m_members) {
            const QString target = dir.filePath(m.fileName);
            zip_file_t *in = zip_fopen_index(m_zip, m.index, 0);
            if (!in)
                fail(QStringLiteral("file \"%1\": %2").arg(m.fileName, archiveMessage(m_zip)));
            // Closes the member at the end of each turn, also when fail throws.
            struct Closer {
                zip_file_t *f;
                ~Closer() { zip_fclose(f); }
            } closer {in};
            QFile out(target);
            // A file left from before is deleted first. A name repeated within the archive is
            // already in writtenSet: it is truncated below, so the last member of that name
            // remains.
            if (out.exists() && !writtenSet.contains(target))
                out.remove();
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                fail(QStringLiteral("impossibile scrivere il file \"%1\": %2").arg(m.fileName, fileErrorText(out)));
            // Recorded as soon as the file is open and before any data, so that a half-written
            // file is removed too.
            if (!writtenSet.contains(target)) {
                writtenSet.insert(target);
                written << target;
            }
            // Sets rw-r--r-- whatever the process's default mask is.
            out.setPermissions(
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            qint64 memberDone = 0;
            for (;;) {
                const zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
                // A negative count also covers a checksum mismatch, which libzip finds on reaching
                // the end of the member.
                if (n < 0)
                    fail(QStringLiteral("file \"%1\" danneggiato: %2")
                             .arg(m.fileName, libzipMessage(zip_file_get_error(in))));
                if (n == 0)
                    break;
                memberDone += n;
                // The declared size was checked against the caps; a member that lies about it stops here.
                if (memberDone > m.size)
                    fail(QStringLiteral("il file \"%1\" è più grande di quanto dichiarato").arg(m.fileName));
                if (out.write(buffer.data(), n) != n)
                    fail(QStringLiteral("impossibile scrivere il file \"%1\": %2").arg(m.fileName, fileErrorText(out)));
                done += n;
                report();
            }
            // QFile buffers its writes: a full disk may show only here, and the destructor would
            // not report it.
            if (!out.flush())
                fail(QStringLiteral("impossibile scrivere il file \"%1\": %2").arg(m.fileName, fileErrorText(out)));
        }
    } catch (...) {
        // Unwinding has already closed the output file and the member, so no file is removed while
        // open.
        cleanUp();
        throw;
    }
    // Ends the progress at 100; if that was already reported, nothing is sent again.
    done = m_totalSize;
    report();
}

// An existing archive is treated as empty, but its file is not replaced until commit.
ZipWriter::ZipWriter(const QString &archivePath)
    : m_path(archivePath)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString detail = libzipMessage(&error);
        zip_error_fini(&error);
        fail(detail);
    }
}

// Without a commit the queued members are dropped. After one m_zip is null, so nothing is released
// twice.
ZipWriter::~ZipWriter()
{
    if (m_zip)
        zip_discard(m_zip);
}

// The reason is also passed on its own, so detail() is filled for a writer's failures; the readers
// leave it empty.
void ZipWriter::fail(const QString &detail)
{
    throw ArchiveError(
        QStringLiteral("Impossibile scrivere l'archivio \"%1\": %2.").arg(QDir::toNativeSeparators(m_path), detail),
        detail);
}

// True when deflating should make the file smaller. The suffix is tried first because it needs no
// reading.
bool ZipWriter::worthDeflating(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (compressedSuffixes().contains(info.suffix().toLower()))
        return false;
    QFile file(filePath);
    // Without a sample there is nothing to judge by, and deflating is the default.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray sample = file.read(sampleSize);
    if (sample.isEmpty())
        return false;
    // The bound is the worst case, so compress2 has enough room; on return the variable holds the
    // size actually produced.
    uLongf bound = compressBound(uLong(sample.size()));
    std::vector<Bytef> out(bound);
    if (compress2(out.data(), &bound, reinterpret_cast<const Bytef *>(sample.constData()), uLong(sample.size()),
            Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return true;
    // compress2 adds a 6-byte zlib frame that the archive does not store.
    const qint64 deflated = qint64(bound) - 6;
    // Such a file was sampled whole, so a gain of one byte is enough. For a larger one the 131,072
    // sampled bytes must shrink below 128,450.
    if (file.size() <= sampleSize)
        return deflated < sample.size();
    // Larger files are judged by their beginning; a gain under 2% is not worth the time.
    return deflated < sample.size() * 98 / 100;
}

// Only registers the file: its content is read at commit, so it must stay in place until then.
void ZipWriter::addFile(const QString &memberName, const QString &filePath)
{
    zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(filePath).constData(), 0, -1);
    if (!source)
        fail(QStringLiteral("file \"%1\": %2").arg(memberName, archiveMessage(m_zip)));
    // The index is needed to set the compression of this member.
    const zip_int64_t index = addSource(memberName, source);
    const zip_int32_t method = worthDeflating(filePath) ? ZIP_CM_DEFLATE : ZIP_CM_STORE;
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), method, 0) != 0)
        fail(QStringLiteral("file \"%1\": %2").arg(memberName, archiveMessage(m_zip)));
}

void ZipWriter::addData(const QString &memberName, const QByteArray &data)
{
    // An empty member has no buffer: libzip does not free one of no length.
    if (data.isEmpty()) {
        zip_source_t *empty = zip_source_buffer(m_zip, nullptr, 0, 0);
        if (!empty)
            fail(QStringLiteral("file \"%1\": %2").arg(memberName, archiveMessage(m_zip)));
        addSource(memberName, empty);
        return;
    }
    // libzip reads the buffer at commit: it keeps its own copy.
    void *copy = std::malloc(size_t(data.size()));
    if (!copy)
        fail(QStringLiteral("memoria insufficiente"));
    std::memcpy(copy, data.constData(), size_t(data.size()));
    // The final 1 hands the copy to libzip, which releases it with free(): it must come from
    // malloc.
    zip_source_t *source = zip_source_buffer(m_zip, copy, zip_uint64_t(data.size()), 1);
    if (!source) {
        // libzip did not take the copy over, so it is still ours to free.
        std::free(copy);
        fail(QStringLiteral("file \"%1\": %2").arg(memberName, archiveMessage(m_zip)));
    }
    addSource(memberName, source);
}

// Takes over the source: the archive owns it on success and it is freed here on failure, so
// callers never free it. A member already queued under the same name is replaced.
long long ZipWriter::addSource(const QString &memberName, zip_source_t *source)
{
    const zip_int64_t index
        = zip_file_add(m_zip, memberName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        fail(QStringLiteral("file \"%1\": %2").arg(memberName, archiveMessage(m_zip)));
    }
    return index;
}

// Returns the members in archive order with their folders in the names, unlike ZipReader. All
// contents are held in memory together.
std::vector<std::pair<QString, QByteArray>> readZipPackage(const QString &archivePath, const ZipLimits &limits)
{
    auto fail = [&](const QString &detail) {
        throw ArchiveError(QStringLiteral("Impossibile leggere l'archivio \"%1\": %2.")
                               .arg(QDir::toNativeSeparators(archivePath), detail));
    };
    int code = 0;
    struct zip *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString detail = libzipMessage(&error);
        zip_error_fini(&error);
        fail(detail);
    }
    // From here on the archive is closed on every way out, including the exceptions of fail.
    struct Closer {
        struct zip *z;
        ~Closer() { zip_discard(z); }
    } closer {archive};
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        fail(archiveMessage(archive));
    if (count > limits.maxMembers)
        fail(QStringLiteral("contiene troppi file (%1)").arg(count));
    std::vector<std::pair<QString, QByteArray>> members;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            fail(archiveMessage(archive));
        const QString name = QString::fromUtf8(st.name ? st.name : "");
        if (name.endsWith(u'/'))
            continue;
        const qint64 size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        total += size;
        // Checked before the buffer is allocated, since the declared size decides its length.
        if (size < 0 || size > limits.maxMemberSize || total > limits.maxTotalSize)
            fail(QStringLiteral("il contenuto supera la dimensione massima consentita"));
        if (tooCompressed(st, limits))
            fail(QStringLiteral("il file \"%1\" è compresso in modo anomalo (oltre 1:%2)")
                     .arg(name)
                     .arg(limits.maxRatio));
        zip_file_t *in = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!in)
            fail(QStringLiteral("file \"%1\": %2").arg(name, archiveMessage(archive)));
        // Left uninitialised because it is either filled completely or thrown away with an error.
        QByteArray data(size, Qt::Uninitialized);
        const zip_int64_t n = size > 0 ? zip_fread(in, data.data(), zip_uint64_t(size)) : 0;
        QString error;
        if (n != size)
            error = libzipMessage(zip_file_get_error(in));
        char extra;
        // One byte more must give 0, which shows that the member ends where it declared.
        if (error.isEmpty() && zip_fread(in, &extra, 1) != 0)
            error = QStringLiteral("il file \"%1\" è più grande di quanto dichiarato").arg(name);
        // The error text was taken above because it belongs to the open member; closing comes
        // before fail, which throws.
        zip_fclose(in);
        if (!error.isEmpty())
            fail(error);
        members.emplace_back(name, std::move(data));
    }
    return members;
}

// Writes the queued members to disk. The writer is finished after a success: m_zip is null and
// nothing more can be added.
void ZipWriter::commit()
{
    // An archive with no member is still written: an empty document is a valid document.
    if (zip_get_num_entries(m_zip, 0) == 0) {
        QFile empty(m_path);
        // The end-of-central-directory record alone.
        static const char eocd[22] = {'P', 'K', 5, 6};
        // The signature followed by zeros declares no members and no comment, in the 22 bytes the
        // record takes at least.
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate) || empty.write(eocd, 22) != 22)
            fail(fileErrorText(empty));
        empty.close();
        // Discarded and not closed: closing an archive without members would delete the file just
        // written.
        zip_discard(m_zip);
        m_zip = nullptr;
        return;
    }
    // Source files are read and compressed here, so one that has since disappeared fails at this
    // point. On failure m_zip stays set: its error is read now and the destructor discards it.
    if (zip_close(m_zip) != 0)
        fail(archiveMessage(m_zip));
    m_zip = nullptr;
}
