#include "valtorerror.h"

ValtorError::ValtorError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}
