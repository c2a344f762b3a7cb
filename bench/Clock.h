/*
 * Gives the benchmark one monotonic clock and fractional microseconds between two readings.
 */
#pragma once

#include <chrono>

using BenchClock = std::chrono::steady_clock;

inline double MicrosecondsBetween(BenchClock::time_point from, BenchClock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}
