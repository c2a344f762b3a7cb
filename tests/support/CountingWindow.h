#pragma once

#include "../../src/core/udp/IdUDPListenerThread.h"

#include <chrono>
#include <cstddef>

// The window over which a listener's attempts after a failure are counted:
// one that tries again at once makes millions in it, one that pauses a
// handful however slow the machine is. It is waited out, not waited on.
inline constexpr std::chrono::milliseconds CountingWindow{500};
inline constexpr std::size_t MostAttemptsInTheWindow = CountingWindow / TIdUDPListenerThread::FailurePause + 2;

// An idle listener wakes for its stop check only, once a second; a handful
// of wake-ups a second at most, whatever its wait limit is made, and not the
// hundreds of one that never sleeps.
inline constexpr std::size_t MostIdleWaitsInTheWindow = CountingWindow / std::chrono::milliseconds(250) + 1;
