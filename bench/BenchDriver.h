#pragma once

#include "BenchReport.h"
#include "Clock.h"
#include "CpuPlacement.h"
#include "MinimalWindow.h"
#include "ThreadCpu.h"

#include <cstdint>
#include <set>
#include <string>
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
    // Each CPU row in that many turns, the servers taking turns, so that all
    // see the same machine.
    void SetCpuTurns(int turns) { cpuTurns_ = turns > 0 ? turns : 1; }
    // A second reference loop whose thread stays on one CPU while the sender
    // stays on `senderCpu`: the bare loop without the scheduler's help of
    // running both ends on one CPU.
    void SetApartReference(std::uint16_t port, int senderCpu)
    {
        apartPort_ = port;
        apartSenderCpu_ = senderCpu;
    }
    // The bare loop's thread, whose CPU time the CPU table compares with the
    // tool's, and further threads of the benchmark's own that are not the
    // tool's and keep the CPUs they were given.
    void SetCpuAccounting(pid_t referenceThread, std::set<pid_t> pinnedThreads, BenchClock::duration phase)
    {
        referenceThread_ = referenceThread;
        benchThreads_.insert(pinnedThreads.begin(), pinnedThreads.end());
        pinned_ = std::move(pinnedThreads);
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
    // The minimal window (MinimalWindow), whose window thread is the tool's too.
    void SetMinimalWindow(MinimalWindow &window)
    {
        minimal_ = &window;
        benchThreads_.insert(window.Threads().begin(), window.Threads().end());
    }
    // Packet Sender (PacketSenderPeer), started afresh for each of its rows
    // and answering `answer`; none when `program` is empty.
    void SetPacketSender(std::string program, std::string answer)
    {
        packetSenderProgram_ = std::move(program);
        packetSenderAnswer_ = std::move(answer);
    }
    void Run(BenchReport &report);

private:
    static constexpr std::uint16_t FormPort = 9999;
    static void progress(const char *what);
    void roundTrips(BenchReport &report);
    void inFlight(BenchReport &report);
    void flood(BenchReport &report);
    void presses(BenchReport &report);
    void cpu(BenchReport &report);
    CpuCase cpuCase(int perSecond, int senders, const CpuPlacement &placement, std::string &packetSenderMissing);
    enum class Paced { Bare, HandOff, Minimal, Tool, ToolPlaced, Process };
    // One paced run against the server on `port`; Process: the whole of `process`.
    CpuUse paced(std::uint16_t port, int perSecond, int senders, Paced side, const CpuPlacement &placement,
                 BenchClock::duration length, pid_t process = 0);
    void account(CpuUse &use, Paced side, const ThreadCpu::Snapshot &used, const std::set<pid_t> &senders) const;
    BusyCpuRow busyCpu(const CpuPlacement &placement);
    bool minimalShowsLatest();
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
    std::set<pid_t> pinned_;
    std::uint16_t handOffPort_ = 0;
    std::set<pid_t> handOffThreads_;
    pid_t handOffHandler_ = 0;
    MinimalWindow *minimal_ = nullptr;
    std::string packetSenderProgram_;
    std::string packetSenderAnswer_;
    BenchClock::duration cpuPhase_{};
    int cpuTurns_ = 3;
};
