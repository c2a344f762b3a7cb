#pragma once

#include <chrono>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Watches `done` for at most `limit` before the caller falls back to
// sleeping. Worth it where the awaited thing usually comes within
// microseconds: a sleep and the wake-up after it cost more than that. After
// the first few rounds it yields, so it never starves a thread that shares
// the core.
template <typename Done>
bool SpinUntil(Done done, std::chrono::microseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + limit;
    for (unsigned round = 0;; ++round) {
        if (done())
            return true;
        if (round % 8 == 7 && Clock::now() >= until)
            return false;
        if (round < 64) {
#if defined(__x86_64__) || defined(__i386__)
            _mm_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}
