#pragma once

#include "../../src/core/udp/IdUDPListenerThread.h"

#include <chrono>
#include <cstddef>

// The window over which a listener's attempts after a failure are counted:
// one that tries again at once makes millions in it, one that pauses a
// handful however slow the machine is. It is waited out, not waited on.
inline constexpr std::chrono::milliseconds CountingWindow{500};
inline constexpr std::size_t MostAttemptsInTheWindow = CountingWindow / TIdUDPListenerThread::FailurePause + 2;
