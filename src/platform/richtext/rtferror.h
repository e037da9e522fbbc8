#pragma once

#include "platform/core/valtorerror.h"

// A text handed to the RTF reader that is not RTF.
class RtfError : public ValtorError {
public:
    using ValtorError::ValtorError;
};
