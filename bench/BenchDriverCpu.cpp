// The CPU rows of the benchmark: paced senders in each placement, every
// server taking turns with the bare loop.
#include "BenchDriver.h"

#include "OnUiThread.h"
#include "PacketSenderPeer.h"
#include "Payloads.h"
#include "ThreadCpu.h"
#include "UiProbe.h"

#include "../src/core/udp/IdUDPListenerThread.h"

#include <atomic>
#include <csignal>
#include <sched.h>
#include <sys/wait.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

void BenchDriver::cpu(BenchReport &report)
{
    progress("CPU at paced rates");
    report.cpuPlacementMissing = CpuPlacement::Missing();
    const std::vector<CpuPlacement> placements = CpuPlacement::Usable();
    for (const CpuPlacement &placement : placements) {
        progress(placement.Apart() ? "CPU rows, senders apart" : "CPU rows, everything shared");
        CpuPlacementRows rows{placement.Apart(), placement.Describe(), {}};
        for (int senders : {1, 4})
            for (int perSecond : {1000, 10000})
                rows.cases.push_back(cpuCase(perSecond, senders, placement, report.packetSenderMissing));
        report.cpu.push_back(std::move(rows));
        if (placement.Apart() && window())
            report.busyCpu = busyCpu(placement);
    }
    // Everything free again, on every CPU.
    placements.back().Apply(pinned_);
}

CpuCase BenchDriver::cpuCase(int perSecond, int senders, const CpuPlacement &placement,
                             std::string &packetSenderMissing)
{
    CpuCase c{perSecond, senders, {}, {}, {}, {}, {}, false};
    const auto turn = cpuPhase_ / cpuTurns_;
    for (int i = 0; i < cpuTurns_; ++i) {
        if (reference())
            c.reference.Add(paced(referencePort_, perSecond, senders, Paced::Bare, placement, turn));
        if (window())
            c.form.Add(paced(FormPort, perSecond, senders, Paced::Tool, placement, turn));
        if (window() && placement.Apart())
            c.formPlaced.Add(paced(FormPort, perSecond, senders, Paced::ToolPlaced, placement, turn));
        if (reference() && minimal_)
            c.minimal.Add(paced(minimal_->Port(), perSecond, senders, Paced::Minimal, placement, turn));
        if (reference() && handOffPort_ != 0)
            c.handOff.Add(paced(handOffPort_, perSecond, senders, Paced::HandOff, placement, turn));
    }
    if (reference() && minimal_)
        c.minimalShowsLatest = minimalShowsLatest();
    if (reference() && !packetSenderProgram_.empty() && packetSenderMissing.empty()) {
        // Afresh for each row, so no row inherits the traffic log of the one
        // before; in one piece, as its start costs more than a turn.
        auto peer = PacketSenderPeer::Start(packetSenderProgram_, packetSenderAnswer_, packetSenderMissing);
        if (peer)
            c.packetSender = paced(peer->Port(), perSecond, senders, Paced::Process, placement, cpuPhase_, peer->Pid());
    }
    return c;
}

BusyCpuRow BenchDriver::busyCpu(const CpuPlacement &placement)
{
    progress("CPU row beside a CPU-bound process on the window thread's CPU");
    BusyCpuRow row;
    row.perSecond = 1000;
    row.busyCpu = OnUiThread(ui_, [] { return ::sched_getcpu(); });
    if (row.busyCpu < 0)
        return row;
    // Another program that wants that CPU all the time, and may run there only.
    const pid_t busy = ::fork();
    if (busy < 0)
        return row;
    if (busy == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(row.busyCpu, &one);
        ::sched_setaffinity(0, sizeof one, &one);
        for (;;)
            asm volatile("" ::: "memory");
    }
    {
        UiProbe probe(ui_);
        row.use = paced(FormPort, row.perSecond, 1, Paced::ToolPlaced, placement, cpuPhase_);
        row.probeMs = probe.Stop();
    }
    row.windowCpuAfter = OnUiThread(ui_, [] { return ::sched_getcpu(); });
    ::kill(busy, SIGKILL);
    ::waitpid(busy, nullptr, 0);
    row.measured = true;
    return row;
}

bool BenchDriver::minimalShowsLatest()
{
    LoadGenerator generator(minimal_->Port(), payloads_);
    if (generator.RoundTrips(1).Count() == 0)
        return false;
    const QString expected = Payloads::Shown(static_cast<std::size_t>(generator.LastSent()));
    // Its box takes the text at the next frame.
    const auto until = BenchClock::now() + std::chrono::milliseconds(500);
    do {
        if (OnUiThread(ui_, [&] { return minimal_->BoxText() == expected; }))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (BenchClock::now() < until);
    return false;
}

CpuUse BenchDriver::paced(std::uint16_t port, int perSecond, int senders, Paced side, const CpuPlacement &placement,
                          BenchClock::duration length, pid_t process)
{
    // The driver thread (and the senders it starts) on the senders' CPUs,
    // everything else on the servers'. Placed: every listener of the
    // process keeps to the CPU its read step last ran on.
    const bool placed = side == Paced::ToolPlaced || IdPlaceListenerByDefault;
    TIdUDPListenerThread::SetFollowing(placed);
    struct FollowingAgain {
        ~FollowingAgain() { TIdUDPListenerThread::SetFollowing(IdPlaceListenerByDefault); }
    } followingAgain;
    placement.Apply(pinned_, !placed);
    if (process != 0)
        placement.ApplyToProcess(process);
    // What the run before left behind is worked off first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::unique_ptr<LoadGenerator>> generators;
    for (int i = 0; i < senders; ++i)
        generators.push_back(std::make_unique<LoadGenerator>(port, payloads_));

    const auto start = BenchClock::now() + std::chrono::milliseconds(20);
    const auto end = start + length;
    std::atomic<long long> sent = 0, answers = 0;
    std::vector<std::atomic<pid_t>> senderThreads(generators.size());
    ThreadCpu::Snapshot before, after, processBefore, processAfter;
    long long processNsBefore = 0, processNsAfter = 0;
    BenchClock::time_point from, to;
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < generators.size(); ++i)
            threads.emplace_back([&, i, g = generators[i].get()] {
                senderThreads[i] = ThreadCpu::CurrentThread();
                senderThreads[i].notify_all();
                // Each sender a share of the rate, their sends interleaved,
                // so that together they are as evenly paced as one.
                const auto first = start
                                   + std::chrono::duration_cast<BenchClock::duration>(
                                       std::chrono::duration<double>(static_cast<double>(i) / perSecond));
                const LoadGenerator::PacedCount count = g->Paced(static_cast<double>(perSecond) / senders, first, end);
                sent += count.sent;
                answers += count.answers;
            });
        for (auto &tid : senderThreads)
            tid.wait(0);
        // Reading every thread takes a while: its middle is when it was read.
        auto snapshot = [&](ThreadCpu::Snapshot &own, ThreadCpu::Snapshot &theirs, long long &theirNs) {
            const auto begun = BenchClock::now();
            own = ThreadCpu::Take();
            if (process != 0) {
                theirs = ThreadCpu::Take(process);
                theirNs = ThreadCpu::ProcessNanoseconds(process);
            }
            return begun + (BenchClock::now() - begun) / 2;
        };
        std::this_thread::sleep_until(start);
        from = snapshot(before, processBefore, processNsBefore);
        // The run itself; the senders then take the answers still coming.
        std::this_thread::sleep_until(end);
        to = snapshot(after, processAfter, processNsAfter);
    }
    const double wallNs = MicrosecondsBetween(from, to) * 1000.0;

    CpuUse use;
    use.measured = true;
    use.sent = sent.load();
    use.answers = answers.load();
    use.seconds = std::chrono::duration<double>(length).count();
    use.sentPerSecond = use.seconds > 0 ? static_cast<double>(use.sent) / use.seconds : 0;
    if (process != 0) {
        if (wallNs > 0)
            use.percent = 100.0 * static_cast<double>(processNsAfter - processNsBefore) / wallNs;
        for (const auto &[tid, thread] : ThreadCpu::Between(processBefore, processAfter, true)) {
            use.switchesPerDatagram += static_cast<double>(thread.switches);
            use.involuntaryPerDatagram += static_cast<double>(thread.involuntary);
        }
    } else {
        std::set<pid_t> senderTids;
        for (auto &tid : senderThreads)
            senderTids.insert(tid.load());
        account(use, side, ThreadCpu::Between(before, after), senderTids);
        if (wallNs > 0) {
            use.percent *= 100.0 / wallNs;
            use.windowPercent *= 100.0 / wallNs;
            use.listenerPercent *= 100.0 / wallNs;
            use.otherPercent *= 100.0 / wallNs;
            use.windowMovesPerSecond *= 1e9 / wallNs;
            use.listenerMovesPerSecond *= 1e9 / wallNs;
        }
    }
    if (use.sent > 0) {
        use.switchesPerDatagram /= static_cast<double>(use.sent);
        use.involuntaryPerDatagram /= static_cast<double>(use.sent);
    }
    return use;
}

void BenchDriver::account(CpuUse &use, Paced side, const ThreadCpu::Snapshot &used,
                          const std::set<pid_t> &senders) const
{
    // Sums nanoseconds and switches of the side's threads into `use`; the
    // caller turns them into percent and per datagram.
    auto add = [&](const ThreadCpu::Thread &thread, double *part) {
        const auto ns = static_cast<double>(thread.nanoseconds);
        use.percent += ns;
        if (part)
            *part += ns;
        if (part == &use.windowPercent)
            use.windowMovesPerSecond += static_cast<double>(thread.migrations);
        else if (part == &use.listenerPercent)
            use.listenerMovesPerSecond += static_cast<double>(thread.migrations);
        use.switchesPerDatagram += static_cast<double>(thread.switches);
        use.involuntaryPerDatagram += static_cast<double>(thread.involuntary);
    };
    // The window thread is the main thread (the minimal window's too); the
    // tool's listener is the one further thread that carries the process's
    // own name (the main thread's) and is not the benchmark's; the rest are
    // the toolkit's helpers, which both windows share.
    const pid_t main = ::getpid();
    const auto mainThread = used.find(main);
    const std::string processName = mainThread == used.end() ? std::string() : mainThread->second.name;
    const pid_t self = ThreadCpu::CurrentThread();
    for (const auto &[tid, thread] : used) {
        if (tid == self || senders.count(tid) != 0)
            continue;
        switch (side) {
        case Paced::Bare:
            if (tid == referenceThread_)
                add(thread, nullptr);
            break;
        case Paced::HandOff:
            if (handOffThreads_.count(tid) != 0)
                add(thread, tid == handOffHandler_ ? &use.windowPercent : &use.listenerPercent);
            break;
        case Paced::Minimal:
        case Paced::ToolPlaced:
        case Paced::Tool: {
            const bool minimalListener = minimal_ && minimal_->Threads().count(tid) != 0;
            if (tid == main)
                add(thread, &use.windowPercent);
            else if (side == Paced::Minimal && minimalListener)
                add(thread, &use.listenerPercent);
            else if (tid == referenceThread_ || benchThreads_.count(tid) != 0)
                break;
            else if (thread.name != processName)
                add(thread, &use.otherPercent);
            else if (side != Paced::Minimal)
                add(thread, &use.listenerPercent);
            break;
        }
        case Paced::Process: break;
        }
    }
}
