#include "BenchDriver.h"

#include "CpuPin.h"
#include "PacketSenderPeer.h"
#include "FormUnderTest.h"
#include "OnUiThread.h"
#include "Payloads.h"
#include "ThreadCpu.h"
#include "UiProbe.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint16_t FormPort = 9999;
constexpr int Turns = 6;
constexpr int RoundTripsPerTurn = 500;
constexpr int PressCount = 300;

void progress(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
}

} // namespace

BenchDriver::BenchDriver(FormUnderTest &form, QObject *uiContext, std::uint16_t referencePort, Payloads &payloads,
                         BenchClock::duration phase, Sides sides)
    : form_(form), ui_(uiContext), referencePort_(referencePort), payloads_(payloads), phase_(phase), sides_(sides)
{
}

void BenchDriver::Run(BenchReport &report)
{
    if (cpuOnly_) {
        cpu(report);
        return;
    }
    roundTrips(report);
    if (roundTripsOnly_)
        return;
    inFlight(report);
    flood(report);
    if (window())
        presses(report);
    if (cpuPhase_ > BenchClock::duration::zero())
        cpu(report);
}

bool BenchDriver::memo2Shows(long long index)
{
    // One pass first, so whatever the window has pending is settled.
    return OnUiThread(ui_, [&] {
        QCoreApplication::processEvents();
        return index >= 0 && form_.Memo2Text() == Payloads::Shown(static_cast<std::size_t>(index));
    });
}

void BenchDriver::roundTrips(BenchReport &report)
{
    progress("round trips, one datagram in flight");
    // Short turns, one side after the other, so both see the same machine.
    if (reference())
        LoadGenerator(referencePort_, payloads_).RoundTrips(300);
    if (window())
        LoadGenerator(FormPort, payloads_).RoundTrips(300);
    for (int turn = 0; turn < roundTripTurns_; ++turn) {
        if (reference())
            report.reference.roundTrips.Add(LoadGenerator(referencePort_, payloads_).RoundTrips(RoundTripsPerTurn));
        if (reference() && apartPort_ != 0) {
            const cpu_set_t cpus = PinCurrentThread(apartSenderCpu_);
            report.referenceApartRoundTrips.Add(LoadGenerator(apartPort_, payloads_).RoundTrips(RoundTripsPerTurn));
            RestoreCurrentThread(cpus);
        }
        if (window()) {
            LoadGenerator generator(FormPort, payloads_);
            report.form.roundTrips.Add(generator.RoundTrips(RoundTripsPerTurn));
            if (turn == roundTripTurns_ - 1)
                report.memo2LatestAfterRoundTrips = memo2Shows(generator.LastSent());
        }
    }
}

void BenchDriver::inFlight(BenchReport &report)
{
    progress("8 and 64 datagrams in flight");
    const auto turn = phase_ / Turns;
    for (int window : {8, 64}) {
        auto &ref = window == 8 ? report.reference.inFlight8 : report.reference.inFlight64;
        auto &win = window == 8 ? report.form.inFlight8 : report.form.inFlight64;
        for (int i = 0; i < Turns; ++i) {
            if (reference())
                ref.Add(LoadGenerator(referencePort_, payloads_).InFlight(window, turn));
            if (!this->window())
                continue;
            const long long paintsBefore = form_.Memo2Paints();
            LoadGenerator generator(FormPort, payloads_);
            win.Add(generator.InFlight(window, turn));
            if (window == 64) {
                report.paintsInFlight64 += form_.Memo2Paints() - paintsBefore;
                if (i == Turns - 1)
                    report.memo2LatestAfterInFlight = memo2Shows(generator.LastSent());
            }
        }
    }
}

void BenchDriver::flood(BenchReport &report)
{
    progress("flood");
    auto pour = [&](std::uint16_t port, ServerResults &results) {
        const long long dropsBefore = KernelUdpCounters::SocketDrops(port);
        const auto hostBefore = KernelUdpCounters::ReadHost();
        LoadGenerator generator(port, payloads_);
        results.flood = generator.Pour(phase_);
        const auto hostAfter = KernelUdpCounters::ReadHost();
        results.floodServerDrops = KernelUdpCounters::SocketDrops(port) - dropsBefore;
        results.floodHostDelta = {hostAfter.inErrors - hostBefore.inErrors,
                                  hostAfter.rcvbufErrors - hostBefore.rcvbufErrors};
    };
    if (reference())
        pour(referencePort_, report.reference);
    if (window()) {
        const long long paintsBefore = form_.Memo2Paints();
        UiProbe probe(ui_);
        pour(FormPort, report.form);
        report.floodUiProbeMs = probe.Stop();
        report.paintsFlood = form_.Memo2Paints() - paintsBefore;
        // Let the window work off what the socket still held.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

void BenchDriver::presses(BenchReport &report)
{
    progress("press to box");
    const QString answered = QStringLiteral("송신을 성공했습니다\n응답 내용 : ") + OnUiThread(ui_, [&] {
                                 return form_.Memo3Text();
                             });
    for (int i = 0; i < PressCount; ++i) {
        QString box;
        double us = OnUiThread(ui_, [&] { return form_.PressSend(box); });
        ++report.presses;
        if (us < 0)
            continue;
        report.pressToBoxUs.Add(us);
        if (box == answered)
            ++report.pressesWithReply;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void BenchDriver::cpu(BenchReport &report)
{
    progress("CPU at paced rates");
    report.cpuPlacementMissing = CpuPlacement::Missing();
    const std::vector<CpuPlacement> placements = CpuPlacement::Usable();
    for (const CpuPlacement &placement : placements) {
        CpuPlacementRows rows{placement.Apart(), placement.Describe(), {}};
        for (int senders : {1, 4})
            for (int perSecond : {1000, 10000})
                rows.cases.push_back(cpuCase(perSecond, senders, placement, report.packetSenderMissing));
        report.cpu.push_back(std::move(rows));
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
            c.packetSender =
                paced(peer->Port(), perSecond, senders, Paced::Process, placement, cpuPhase_, peer->Pid());
    }
    return c;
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
    // everything else on the servers'.
    placement.Apply(pinned_);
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
                const auto first = start + std::chrono::duration_cast<BenchClock::duration>(
                                               std::chrono::duration<double>(static_cast<double>(i) / perSecond));
                const LoadGenerator::PacedCount count =
                    g->Paced(static_cast<double>(perSecond) / senders, first, end);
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
    auto add = [&](const ThreadCpu::Thread &thread, double &part) {
        const auto ns = static_cast<double>(thread.nanoseconds);
        use.percent += ns;
        part += ns;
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
                add(thread, use.otherPercent);
            break;
        case Paced::HandOff:
            if (handOffThreads_.count(tid) != 0)
                add(thread, tid == handOffHandler_ ? use.windowPercent : use.listenerPercent);
            break;
        case Paced::Minimal:
        case Paced::Tool: {
            const bool minimalListener = minimal_ && minimal_->Threads().count(tid) != 0;
            if (tid == main)
                add(thread, use.windowPercent);
            else if (side == Paced::Minimal && minimalListener)
                add(thread, use.listenerPercent);
            else if (tid == referenceThread_ || benchThreads_.count(tid) != 0)
                break;
            else if (thread.name != processName)
                add(thread, use.otherPercent);
            else if (side == Paced::Tool)
                add(thread, use.listenerPercent);
            break;
        }
        case Paced::Process:
            break;
        }
    }
}
