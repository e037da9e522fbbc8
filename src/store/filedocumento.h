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

// The document file as a window last read or wrote it.
struct ImprontaFileDocumento {
    bool lEsiste = false;
    qint64 nDimensione = 0;
    qint64 nModifica = 0;
    qint64 nStato = 0;
    quint64 nInode = 0;
    quint64 nDispositivo = 0;
    QByteArray digest;

    // The file as it is now, its content read through.
    static ImprontaFileDocumento di(const QString &cNomeFile);
    // The same, of a file already open (read from its start); the descriptor stays open.
    static ImprontaFileDocumento diDescrittore(int fd);
};

// Starts the fingerprint of a file: it is opened and its state taken now, its content is read in a worker
// thread, so that the reading overlaps the caller's work on the same file.
std::future<ImprontaFileDocumento> ImprontaInParallelo(const QString &cNomeFile);

// Whether someone else wrote the file since it was as noto says: another size or content. A file touched with
// the same content is no change, and neither is a file that is gone (a save undoes nobody's work there).
bool FileDocumentoCambiato(const QString &cNomeFile, const ImprontaFileDocumento &noto);
