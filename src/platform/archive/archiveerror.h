#pragma once

#include "platform/core/valtorerror.h"

// A failure of the ZIP layer, with a text the user can read.
class ArchiveError : public ValtorError {
public:
    explicit ArchiveError(const QString &message)
        : ValtorError(message)
    {
    }
};
