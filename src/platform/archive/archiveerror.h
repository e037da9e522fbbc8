#pragma once

#include "platform/core/valtorerror.h"

// A failure of the ZIP layer, with a text the user can read.
class ArchiveError : public ValtorError {
public:
    explicit ArchiveError(const QString &message, const QString &detail = {})
        : ValtorError(message)
        , m_detail(detail)
    {
    }
    // What went wrong, without the archive's name ("spazio su disco esaurito"); empty when not known apart.
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};
