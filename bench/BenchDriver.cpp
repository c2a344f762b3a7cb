/*
 * Measures a reference loop and the window under the same load and writes the results into a
 * BenchReport. Run goes from round trips through fixed numbers in flight and a flood to button
 * presses, and ends with the CPU rows from cpu(). The sides_ setting decides which servers take
 * part in each phase. Form state is read through OnUiThread, apart from the paint counter, which
 * is read directly and compared before and after a load.
 */
#include "BenchDriver.h"

#include "CpuPin.h"
#include "FormUnderTest.h"
#include "OnUiThread.h"
#include "Payloads.h"
#include "UiProbe.h"

#include <QCoreApplication>

#include <cstdio>
#include <thread>

namespace {

constexpr int Turns = 6;
constexpr int RoundTripsPerTurn = 500;
constexpr int PressCount = 300;

}  // namespace

void BenchDriver::progress(const char *what)
{
    std::fprintf(stderr, "bench: %s\n", what);
}

BenchDriver::BenchDriver(FormUnderTest &form, QObject *uiContext, std::uint16_t referencePort, Payloads &payloads,
                         BenchClock::duration phase, Sides sides)
    : form_(form),
      ui_(uiContext),
      referencePort_(referencePort),
      payloads_(payloads),
      phase_(phase),
      sides_(sides)
{
}

void BenchDriver::Run(BenchReport &report)
{
    // Tested first, so it wins when both restricting flags are set, and it runs cpu() whatever
    // cpuPhase_ holds.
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
    // cpuPhase_ stays zero until SetCpuAccounting is called, and a full run then leaves the CPU
    // rows out.
    if (cpuPhase_ > BenchClock::duration::zero())
        cpu(report);
}

bool BenchDriver::memo2Shows(long long index)
{
    // One pass first, so whatever the window has pending is settled.
    return OnUiThread(ui_, [&] {
        QCoreApplication::processEvents();
        // A negative index must be refused before the cast, which would turn -1 into a huge
        // payload number.
        return index >= 0 && form_.Memo2Text() == Payloads::Shown(static_cast<std::size_t>(index));
    });
}

void BenchDriver::roundTrips(BenchReport &report)
{
    progress("round trips, one datagram in flight");
    // Short turns, one side after the other, so both see the same machine.
    if (reference())
        LoadGenerator(referencePort_, payloads_).RoundTrips(300);
    // Warm-up: the samples are dropped, so first-contact costs stay out of the report.
    if (window())
        LoadGenerator(FormPort, payloads_).RoundTrips(300);
    for (int turn = 0; turn < roundTripTurns_; ++turn) {
        if (reference())
            report.reference.roundTrips.Add(LoadGenerator(referencePort_, payloads_).RoundTrips(RoundTripsPerTurn));
        if (reference() && apartPort_ != 0) {
            // The pin covers this one measurement. Without the restore below, later turns would
            // keep sending from that single CPU.
            const cpu_set_t cpus = PinCurrentThread(apartSenderCpu_);
            report.referenceApartRoundTrips.Add(LoadGenerator(apartPort_, payloads_).RoundTrips(RoundTripsPerTurn));
            RestoreCurrentThread(cpus);
        }
        if (window()) {
            // Kept in a named variable because LastSent is needed after the run to check what the
            // window shows.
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
    // Each side gets phase_ in total per window size: with 3 s, six turns of 500 ms.
    const auto turn = phase_ / Turns;
    for (int window : {8, 64}) {
        auto &ref = window == 8 ? report.reference.inFlight8 : report.reference.inFlight64;
        auto &win = window == 8 ? report.form.inFlight8 : report.form.inFlight64;
        for (int i = 0; i < Turns; ++i) {
            if (reference())
                ref.Add(LoadGenerator(referencePort_, payloads_).InFlight(window, turn));
            // The loop variable hides the member function of the same name, hence the explicit
            // this.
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
    // The counters are running totals, so each is read on both sides of the pour and subtracted.
    // Drops are counted for the port, but the host figures also include other UDP traffic on the
    // machine during that time.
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
        // Started before the pour and stopped right after it, so the samples cover the window
        // thread's response under load and not the recovery that follows.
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
    // Memo3's text is read once here, so it must stay the same during the loop for the comparison
    // below to hold.
    const QString answered = QStringLiteral("송신을 성공했습니다\n응답 내용 : ")
                             + OnUiThread(ui_, [&] { return form_.Memo3Text(); });
    for (int i = 0; i < PressCount; ++i) {
        QString box;
        double us = OnUiThread(ui_, [&] { return form_.PressSend(box); });
        ++report.presses;
        // A negative time counts as a press but gives no sample: 300 presses with 2 negative
        // results leave 298 times.
        if (us < 0)
            continue;
        report.pressToBoxUs.Add(us);
        if (box == answered)
            ++report.pressesWithReply;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
