#pragma once

#include "../../src/core/udp/IdPlatformSockets.h"

// Whether `handle` becomes readable within `timeoutMs` (-1: no limit).
inline bool readable(IdNativeSocket handle, int timeoutMs)
{
    IdPollEntry entry = IdReadable(handle);
    return IdPoll(&entry, 1, timeoutMs) == 1;
}
