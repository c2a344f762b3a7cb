/*
 * Joins the failed call's name and the system's error text, keeping the number.
 */
#include "IdException.h"

#include <cstring>

EIdSocketError::EIdSocketError(const std::string &call, int error)
    : EIdException(call + ": " + std::strerror(error)), lastError_(error)
{
}
