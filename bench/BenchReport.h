#pragma once

#include "KernelUdpCounters.h"
#include "LoadGenerator.h"
#include "Samples.h"

#include <vector>

// One server's results under the shared load generator.
struct ServerResults {
    Samples roundTrips;  // microseconds
    LoadGenerator::Rate inFlight8;
    LoadGenerator::Rate inFlight64;
    LoadGenerator::Flood flood;
    long long floodServerDrops = 0;
    KernelUdpCounters::Host floodHostDelta;
};

// CPU used under a paced load, in percent of one core.
struct CpuUse {
    double answersPerSecond = 0;
    double percent = 0;  // the bare loop's one thread, or every thread of the tool
    // The tool's threads.
    double windowPercent = 0;
    double listenerPercent = 0;
    double otherPercent = 0;  // the toolkit's own helper threads
};

struct CpuCase {
    int perSecond = 0;  // all senders together
    int senders = 0;    // each with one datagram in flight
    CpuUse reference;
    CpuUse handOff;  // the tool's server and hand-off without the window (HandOffServer)
    CpuUse form;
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

    std::vector<CpuCase> cpu;
};
