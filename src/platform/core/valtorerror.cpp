/*
 * Keeps the text of a failure twice, as UTF-8 for what() and as QString for message(), and turns
 * errno codes and QFileDevice errors into short Italian phrases. The phrases start in lower case
 * and have no full stop, so they fit inside a longer sentence.
 */
#include "valtorerror.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>

ValtorError::ValtorError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

QString systemErrorText(int code)
{
    switch (code) {
    case ENOENT:
        return QStringLiteral("il file non esiste");
    case EACCES:
    case EPERM:
        return QStringLiteral("accesso negato");
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return QStringLiteral("spazio su disco esaurito");
    case EROFS:
        return QStringLiteral("il disco è in sola lettura");
    case EISDIR:
        return QStringLiteral("è una cartella");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("il file è in uso");
    case ENAMETOOLONG:
        return QStringLiteral("il nome del file è troppo lungo");
    default:
        // A code with no text of its own keeps its number, so 110 gives "errore di sistema 110".
        return QStringLiteral("errore di sistema %1").arg(code);
    }
}

QString fileErrorText(const QFileDevice &file)
{
    switch (file.error()) {
    case QFileDevice::NoError:
        return QStringLiteral("errore sconosciuto");
    case QFileDevice::ReadError:
        return QStringLiteral("errore di lettura");
    case QFileDevice::WriteError:
        return QStringLiteral("errore di scrittura");
    case QFileDevice::ResourceError:
        return QStringLiteral("spazio su disco o memoria esauriti");
    case QFileDevice::OpenError: {
        // OpenError alone does not tell the cause, so the path is looked up now: missing, a
        // folder, or else taken as denied access. A device without a file name skips the first
        // test and ends as "accesso negato".
        const QFileInfo info(file.fileName());
        if (!file.fileName().isEmpty() && !info.exists())
            return QStringLiteral("il file non esiste");
        return info.isDir() ? QStringLiteral("è una cartella") : QStringLiteral("accesso negato");
    }
    case QFileDevice::PermissionsError:
        return QStringLiteral("accesso negato");
    case QFileDevice::RemoveError:
        return QStringLiteral("impossibile eliminare il file");
    case QFileDevice::RenameError:
        return QStringLiteral("impossibile rinominare il file");
    case QFileDevice::CopyError:
        return QStringLiteral("impossibile copiare il file");
    case QFileDevice::ResizeError:
        return QStringLiteral("impossibile ridimensionare il file");
    case QFileDevice::PositionError:
        return QStringLiteral("errore di posizionamento nel file");
    case QFileDevice::AbortError:
        return QStringLiteral("operazione interrotta");
    case QFileDevice::TimeOutError:
        return QStringLiteral("tempo scaduto");
    // Listed by name instead of under a default, so that a compiler's switch warning can point out
    // an error value without a text.
    case QFileDevice::FatalError:
    case QFileDevice::UnspecifiedError:
        break;
    }
    return QStringLiteral("errore del file");
}
