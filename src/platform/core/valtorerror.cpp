#include "valtorerror.h"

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
        return QStringLiteral("errore di sistema %1").arg(code);
    }
}
