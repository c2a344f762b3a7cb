#pragma once

#include "KernelUdpCounters.h"
#include "LoadGenerator.h"
#include "Samples.h"

// One server's results under the shared load generator.
struct ServerResults {
    Samples roundTrips;  // microseconds
    LoadGenerator::Rate inFlight8;
    LoadGenerator::Rate inFlight64;
    LoadGenerator::Flood flood;
    long long floodServerDrops = 0;
    KernelUdpCounters::Host floodHostDelta;
};

// Everything the in-process run measured.
struct BenchReport {
    ServerResults reference;
    ServerResults form;
    Samples referenceApartRoundTrips;  // microseconds, loop and sender on different CPUs

    Samples floodUiProbeMs;  // the window thread's response while flooded
    long long paintsInFlight64 = 0;
    long long paintsFlood = 0;
    bool memo2LatestAfterRoundTrips = false;
    bool memo2LatestAfterInFlight = false;

    Samples pressToBoxUs;
    int pressesWithReply = 0;
    int presses = 0;
};
