/*
 * Builds the exception text from the call and its error code.
 */
#include "IdException.h"

#include "IdPlatform.h"

EIdSocketError::EIdSocketError(const std::string &call, int error)
    : EIdException(call + ": " + IdErrorText(error)),
      lastError_(error)
{
}
