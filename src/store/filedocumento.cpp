/*
 * Keeps two windows or programs from overwriting each other's document: a lock file tells who has
 * it open, and a fingerprint tells whether its content changed on disk. The fingerprint pairs the
 * file's state, read at once from the descriptor, with a digest that may still be computing in a
 * worker thread. FileDocumentoCambiato compares a stored fingerprint with the disk, cheap checks
 * first, and waits for the digest only when they don't settle it.
 */
#include "filedocumento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <xxhash.h>

// Each unknown part drops out, so a holder with nothing known reads "da un altro utente".
QString DescriviTitolare(const TitolareDocumento &titolare)
{
    QString testo
        = QStringLiteral("da ") + (titolare.cUtente.isEmpty() ? QStringLiteral("un altro utente") : titolare.cUtente);
    if (!titolare.cComputer.isEmpty())
        testo += QStringLiteral(" sul computer ") + titolare.cComputer;
    if (titolare.nProcesso > 0)
        testo += QStringLiteral(" (processo %1)").arg(titolare.nProcesso);
    if (titolare.dDal.isValid()) {
        const QDateTime dal = titolare.dDal.toLocalTime();
        testo += QStringLiteral(" dal ") + dal.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" alle ")
            + dal.toString(QStringLiteral("HH:mm"));
    }
    return testo;
}

// ---------------------------------------------------------------- the lock

BloccoDocumento::BloccoDocumento(const QString &cNomeFile)
    : m_cFileBlocco(NomeFileBlocco(cNomeFile))
    , m_lock(std::make_unique<QLockFile>(m_cFileBlocco))
{
    // Only a dead process makes a lock stale: a document stays open for days.
    m_lock->setStaleLockTime(0);
}

// Defined here because the header only forward declares QLockFile, whose full type unique_ptr
// needs for deletion. Destroying the QLockFile releases a held lock.
BloccoDocumento::~BloccoDocumento() = default;

QString BloccoDocumento::NomeFileBlocco(const QString &cNomeFile)
{
    const QFileInfo info(cNomeFile);
    return info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".lock"));
}

BloccoDocumento::Esito BloccoDocumento::prendi()
{
    // QLockFile must not be locked twice without an unlock, so a lock already held counts as
    // taken. The zero timeout makes a single attempt instead of waiting for the holder.
    if (m_lock->isLocked() || m_lock->tryLock(0))
        return Esito::Preso;
    return m_lock->error() == QLockFile::LockFailedError ? Esito::Occupato : Esito::NonPossibile;
}

bool BloccoDocumento::preso() const
{
    return m_lock->isLocked();
}

std::optional<TitolareDocumento> BloccoDocumento::titolare() const
{
    // The lock's own holder gets no name: only somebody else is reported.
    if (m_lock->isLocked())
        return std::nullopt;
    TitolareDocumento t;
    QString cProgramma;
    if (!m_lock->getLockInfo(&t.nProcesso, &t.cComputer, &cProgramma))
        return std::nullopt;
    const QFileInfo info(m_cFileBlocco);
    t.cUtente = info.owner();
    t.dDal = info.lastModified();
    return t;
}

// ---------------------------------------------------------------- the fingerprint

namespace {

ImprontaFileDocumento statoDi(const struct stat &st)
{
    ImprontaFileDocumento f;
    f.lEsiste = true;
    f.nDimensione = qint64(st.st_size);
    // Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005. The 64-bit cast
    // comes before the multiplication.
    f.nModifica = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.nStato = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    f.nInode = quint64(st.st_ino);
    f.nDispositivo = quint64(st.st_dev);
    return f;
}

// The digest of what the descriptor reads from its start; empty when it cannot be read. A 128-bit XXH3: it only
// tells whether the file changed, and reads as fast as memory does, so a document of several hundred megabytes
// costs little at its open and save.
QByteArray digestDescrittore(int fd)
{
    std::unique_ptr<XXH3_state_t, decltype(&XXH3_freeState)> stato(XXH3_createState(), &XXH3_freeState);
    if (!stato || XXH3_128bits_reset(stato.get()) != XXH_OK)
        return {};
    std::vector<char> buffer(1 << 20);
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset and leaves the file position alone, which a duplicated
        // descriptor shares with the caller's.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        // A partial digest would pass for a real one, so a read error gives none.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        XXH3_128bits_update(stato.get(), buffer.data(), size_t(n));
        offset += n;
    }
    // The canonical form fixes the byte order. Even an empty file yields 16 bytes, so an empty
    // array can only mean failure.
    XXH128_canonical_t canonico;
    XXH128_canonicalFromHash(&canonico, XXH3_128bits_digest(stato.get()));
    return QByteArray(reinterpret_cast<const char *>(canonico.digest), sizeof(canonico.digest));
}

int apri(const QString &cNomeFile)
{
    return ::open(QFile::encodeName(cNomeFile).constData(), O_RDONLY | O_CLOEXEC);
}

// Takes the descriptor: its state now, its digest read by fai, which closes it.
template <typename Lettura> ImprontaFileDocumento impronta(int fd, Lettura fai)
{
    struct stat st;
    // On failure the result has lEsiste false and a digest future that isn't valid, so check
    // valid() before get().
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return {};
    }
    ImprontaFileDocumento f = statoDi(st);
    // The lambda copies fd because it may run after this function has returned. fai must call it
    // exactly once, as it also closes the descriptor.
    f.digest = fai([fd] {
        QByteArray digest = digestDescrittore(fd);
        ::close(fd);
        return digest;
    });
    return f;
}

} // namespace

ImprontaFileDocumento ImprontaFileDocumento::di(const QString &cNomeFile)
{
    return impronta(apri(cNomeFile), [](auto leggi) {
        std::promise<QByteArray> pronto;
        pronto.set_value(leggi());
        return pronto.get_future().share();
    });
}

ImprontaFileDocumento ImprontaFileDocumento::inParallelo(const QString &cNomeFile)
{
    // The last copy of a future from std::async waits for its thread when destroyed, so dropping
    // the fingerprint early can block until the reading ends.
    return impronta(apri(cNomeFile), [](auto leggi) { return std::async(std::launch::async, leggi).share(); });
}

ImprontaFileDocumento ImprontaFileDocumento::inParallelo(int fd)
{
    // The worker closes its own duplicate, so the caller may close fd at once.
    return impronta(fd < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0),
        [](auto leggi) { return std::async(std::launch::async, leggi).share(); });
}

bool FileDocumentoCambiato(const QString &cNomeFile, const ImprontaFileDocumento &noto)
{
    struct stat st;
    if (::stat(QFile::encodeName(cNomeFile).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (!noto.lEsiste)
        return true;
    const ImprontaFileDocumento ora = statoDi(st);
    if (ora.nDimensione != noto.nDimensione)
        return true;
    // Every write moves the change time, which no program can set back.
    if (ora.nModifica == noto.nModifica && ora.nStato == noto.nStato && ora.nInode == noto.nInode
        && ora.nDispositivo == noto.nDispositivo)
        return false;
    // get() waits for a worker still reading. Without a known digest the content can't be
    // compared, and the file counts as changed. A 100-byte file merely touched gets here with
    // equal size and new times, and equal digests then give false.
    const QByteArray digestNoto = noto.digest.valid() ? noto.digest.get() : QByteArray();
    return digestNoto.isEmpty() || ImprontaFileDocumento::di(cNomeFile).digest.get() != digestNoto;
}
