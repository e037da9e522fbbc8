#pragma once

#include "platform/core/valtorerror.h"

// The table store's failure, with a text the user can read.
class DataSetError : public ValtorError {
public:
    explicit DataSetError(const QString &message)
        : ValtorError(message)
    {
    }
};
