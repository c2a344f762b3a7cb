#pragma once

#include "BenchReport.h"
#include "Clock.h"

#include <cstdint>
#include <set>
#include <sys/types.h>

class FormUnderTest;
class Payloads;
class QObject;

// Runs the phases one after the other, each first against the reference loop
// and then against the window, from a thread other than the window thread.
class BenchDriver {
public:
    enum class Sides { Both, ReferenceOnly, WindowOnly };

    BenchDriver(FormUnderTest &form, QObject *uiContext, std::uint16_t referencePort, Payloads &payloads,
                BenchClock::duration phase, Sides sides = Sides::Both);
    // Repeats the round trips (all phases when 1) `times` times, for profiling.
    void SetRoundTripTurns(int turns) { roundTripTurns_ = turns; }
    void SetRoundTripsOnly(bool only) { roundTripsOnly_ = only; }
    void SetCpuOnly(bool only) { cpuOnly_ = only; }
    // A second reference loop whose thread stays on one CPU while the sender
    // stays on `senderCpu`: the bare loop without the scheduler's help of
    // running both ends on one CPU.
    void SetApartReference(std::uint16_t port, int senderCpu)
    {
        apartPort_ = port;
        apartSenderCpu_ = senderCpu;
    }
    // The bare loop's thread, whose CPU time the CPU table compares with the
    // tool's, and further threads of the benchmark's own that are not the tool's.
    void SetCpuAccounting(pid_t referenceThread, std::set<pid_t> benchThreads, BenchClock::duration phase)
    {
        referenceThread_ = referenceThread;
        benchThreads_.insert(benchThreads.begin(), benchThreads.end());
        cpuPhase_ = phase;
    }
    // The hand-off floor (HandOffServer): its port, its threads, which of them handles.
    void SetHandOffFloor(std::uint16_t port, const std::set<pid_t> &threads, pid_t handler)
    {
        handOffPort_ = port;
        handOffThreads_ = threads;
        handOffHandler_ = handler;
        benchThreads_.insert(threads.begin(), threads.end());
    }
    void Run(BenchReport &report);

private:
    void roundTrips(BenchReport &report);
    void inFlight(BenchReport &report);
    void flood(BenchReport &report);
    void presses(BenchReport &report);
    void cpu(BenchReport &report);
    enum class Paced { Bare, HandOff, Tool };
    CpuUse paced(std::uint16_t port, int perSecond, int senders, Paced side);
    bool memo2Shows(long long index);
    bool reference() const { return sides_ != Sides::WindowOnly; }
    bool window() const { return sides_ != Sides::ReferenceOnly; }

    FormUnderTest &form_;
    QObject *ui_;
    std::uint16_t referencePort_;
    Payloads &payloads_;
    BenchClock::duration phase_;
    Sides sides_;
    int roundTripTurns_ = 6;
    std::uint16_t apartPort_ = 0;
    int apartSenderCpu_ = -1;
    bool roundTripsOnly_ = false;
    bool cpuOnly_ = false;
    pid_t referenceThread_ = 0;
    std::set<pid_t> benchThreads_;
    std::uint16_t handOffPort_ = 0;
    std::set<pid_t> handOffThreads_;
    pid_t handOffHandler_ = 0;
    BenchClock::duration cpuPhase_{};
};
