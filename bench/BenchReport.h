#pragma once

#include "KernelUdpCounters.h"
#include "LoadGenerator.h"
#include "Samples.h"

#include <string>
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
    bool measured = false;
    double percent = 0;  // every thread of the server, or its whole process
    long long sent = 0;
    long long answers = 0;
    double sentPerSecond = 0;  // as the senders kept the pace
    double switchesPerDatagram = 0;  // voluntary and involuntary, its threads together
    double involuntaryPerDatagram = 0;
    // The threads of a server with a window: the window thread, the
    // listener, the toolkit's own helpers (for the floor: its handler, its
    // listener).
    double windowPercent = 0;
    double listenerPercent = 0;
    double otherPercent = 0;
    double windowMovesPerSecond = 0;  // its window thread's and listener's moves to another CPU
    double listenerMovesPerSecond = 0;
    double seconds = 0;  // how long the senders sent

    double AnsweredPercent() const { return sent > 0 ? 100.0 * static_cast<double>(answers) / sent : 0; }
    // Takes in a further run of the same server, as if both were one.
    void Add(const CpuUse &more)
    {
        if (!more.measured)
            return;
        if (!measured) {
            *this = more;
            return;
        }
        auto mix = [](double a, double b, double weightA, double weightB) {
            return weightA + weightB > 0 ? (a * weightA + b * weightB) / (weightA + weightB) : 0;
        };
        const double sentA = static_cast<double>(sent), sentB = static_cast<double>(more.sent);
        percent = mix(percent, more.percent, seconds, more.seconds);
        windowPercent = mix(windowPercent, more.windowPercent, seconds, more.seconds);
        listenerPercent = mix(listenerPercent, more.listenerPercent, seconds, more.seconds);
        otherPercent = mix(otherPercent, more.otherPercent, seconds, more.seconds);
        windowMovesPerSecond = mix(windowMovesPerSecond, more.windowMovesPerSecond, seconds, more.seconds);
        listenerMovesPerSecond = mix(listenerMovesPerSecond, more.listenerMovesPerSecond, seconds, more.seconds);
        switchesPerDatagram = mix(switchesPerDatagram, more.switchesPerDatagram, sentA, sentB);
        involuntaryPerDatagram = mix(involuntaryPerDatagram, more.involuntaryPerDatagram, sentA, sentB);
        sent += more.sent;
        answers += more.answers;
        seconds += more.seconds;
        sentPerSecond = seconds > 0 ? static_cast<double>(sent) / seconds : 0;
    }
};

struct CpuCase {
    int perSecond = 0;  // all senders together
    int senders = 0;  // each with one datagram in flight while the server keeps up
    CpuUse reference;
    CpuUse form;
    CpuUse formPlaced;  // the same with its listener kept to the window thread's CPU
    CpuUse minimal;  // the least a Qt window does for the same (MinimalWindow)
    CpuUse handOff;  // the tool's server and hand-off without the window (HandOffServer)
    CpuUse packetSender;  // Packet Sender's GUI server (PacketSenderPeer), its whole process
    bool minimalShowsLatest = false;  // its box read back the datagram after the run
};

// The CPU cases of one placement (CpuPlacement).
struct CpuPlacementRows {
    bool apart = false;
    std::string description;
    std::vector<CpuCase> cases;
};

// The tool under a paced load while a CPU-bound process of its own holds the
// CPU its window thread was on when the row began.
struct BusyCpuRow {
    bool measured = false;
    int perSecond = 0;
    int busyCpu = -1;
    int windowCpuAfter = -1;  // where the window thread was when the row ended
    CpuUse use;
    Samples probeMs;  // the window thread's response meanwhile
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

    std::vector<CpuPlacementRows> cpu;
    BusyCpuRow busyCpu;
    std::string cpuPlacementMissing;  // a placement this machine cannot give, and why
    std::string packetSenderMissing;  // why Packet Sender has no rows
};
