#pragma once

#include "platform/core/valtorerror.h"

// A failure of the PDF layer, with a text the user can read.
class PdfError : public ValtorError {
public:
    explicit PdfError(const QString &message)
        : ValtorError(message)
    {
    }
};
