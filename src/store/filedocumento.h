#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <future>
#include <memory>
#include <optional>

class QLockFile;

// Who holds a document file open, as its lock tells.
struct TitolareDocumento {
    QString cUtente;
    QString cComputer;
    qint64 nProcesso = 0;
    QDateTime dDal;
};

// "da mario sul computer studio2 (processo 1234) dal 28/12/2026 alle 09:15".
QString DescriviTitolare(const TitolareDocumento &titolare);

// The lock of a document file open for writing: a small file beside it ("." + name + ".lock"), created
// atomically, naming the process, the program and the host; its owner is the user and its time the opening.
// A lock left by a process that no longer runs on this host is stale and taken over. Released when the object
// goes.
class BloccoDocumento {
public:
    enum class Esito {
        Preso,
        // Another process, or another window of this one, holds it.
        Occupato,
        // No lock can be made beside the file (a folder that cannot be written): the file is opened unlocked.
        NonPossibile,
    };

    explicit BloccoDocumento(const QString &cNomeFile);
    ~BloccoDocumento();
    BloccoDocumento(const BloccoDocumento &) = delete;
    BloccoDocumento &operator=(const BloccoDocumento &) = delete;

    Esito prendi();
    bool preso() const;
    // The holder of the lock when another one holds it; empty when nobody does or it cannot be read.
    std::optional<TitolareDocumento> titolare() const;
    const QString &fileBlocco() const { return m_cFileBlocco; }

    static QString NomeFileBlocco(const QString &cNomeFile);

private:
    QString m_cFileBlocco;
    std::unique_ptr<QLockFile> m_lock;
};

// The document file as a window last read or wrote it: its state, taken at once, and its content's digest,
// read in a worker thread where the fingerprint is taken alongside other work on the same file.
struct ImprontaFileDocumento {
    bool lEsiste = false;
    qint64 nDimensione = 0;
    qint64 nModifica = 0;
    qint64 nStato = 0;
    quint64 nInode = 0;
    quint64 nDispositivo = 0;
    std::shared_future<QByteArray> digest;

    // The file as it is now, its content read through before it returns.
    static ImprontaFileDocumento di(const QString &cNomeFile);
    // The file as it is now, its content read in a worker thread (so that the reading overlaps the caller's work
    // on it); the digest is what the file held when the state was taken, even if it is replaced meanwhile.
    static ImprontaFileDocumento inParallelo(const QString &cNomeFile);
    // The same, of a file the caller holds open (the descriptor stays the caller's).
    static ImprontaFileDocumento inParallelo(int fd);
};

// Whether someone else wrote the file since it was as noto says: another size or content. A file touched with
// the same content is no change, and neither is a file that is gone (a save undoes nobody's work there).
bool FileDocumentoCambiato(const QString &cNomeFile, const ImprontaFileDocumento &noto);
