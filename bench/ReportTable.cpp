/*
 * Turns the results of a run into a fixed-width table, with the reference loop in the left column
 * and the window in the right. Small helpers make text of the figures first and row only lays out
 * strings, so a cell can hold a dash or several figures. The CPU table follows last on the same
 * stream.
 */
#include "ReportTable.h"

#include "BenchReport.h"
#include "CpuTable.h"
#include "TableText.h"

#include <cstdio>

namespace {

std::string number(double value, int decimals = 0)
{
    return TableNumber(value, decimals);
}

std::string ratio(double form, double reference)
{
    // Window over reference, so below 1 is better for times and above 1 for rates: 30 us against
    // 25 us gives 1.20x. A zero reference gives a dash instead of a division.
    return reference > 0 ? number(form / reference, 2) + "x" : "-";
}

std::string atMost(double form, double reference, double limit)
{
    // Judged on the unrounded quotient: 1.204 prints as 1.20x and still misses a limit of 1.20. A
    // zero reference counts as missed.
    bool met = reference > 0 && form / reference <= limit;
    return "<= " + number(limit, 2) + "x " + (met ? "met" : "MISSED");
}

std::string atLeast(double form, double reference, double limit)
{
    // A floor where atMost has a ceiling: 0.746 prints as 0.75x but misses a limit of 0.75.
    bool met = reference > 0 && form / reference >= limit;
    return ">= " + number(limit, 2) + "x " + (met ? "met" : "MISSED");
}

}  // namespace

void ReportTable::row(const std::string &what, const std::string &reference, const std::string &form,
                      const std::string &ratioText, const std::string &goal)
{
    // The widths are minimums, so a longer cell pushes the rest of its line to the right and is
    // not cut.
    std::fprintf(out_, "%-44s %14s %14s %8s  %s\n", what.c_str(), reference.c_str(), form.c_str(), ratioText.c_str(),
                 goal.c_str());
}

void ReportTable::Print(const BenchReport &r)
{
    const ServerResults &ref = r.reference;
    const ServerResults &win = r.form;
    row("in-process", "reference", "udptester", "ratio", "goal");

    double refP50 = ref.roundTrips.Percentile(50), winP50 = win.roundTrips.Percentile(50);
    double refP99 = ref.roundTrips.Percentile(99), winP99 = win.roundTrips.Percentile(99);
    row("round trip p50, 1 in flight (us)", number(refP50), number(winP50), ratio(winP50, refP50),
        atMost(winP50, refP50, 1.2));
    row("round trip p99, 1 in flight (us)", number(refP99), number(winP99), ratio(winP99, refP99));
    // With no samples the percentile would be 0 and read like a measured time, so the row is left
    // out.
    if (r.referenceApartRoundTrips.Count() > 0) {
        double apartP50 = r.referenceApartRoundTrips.Percentile(50);
        row("  p50 vs reference kept off the sender's CPU", number(apartP50), number(winP50), ratio(winP50, apartP50),
            "(for scale only)");
    }

    row("answers/s, 8 in flight", number(ref.inFlight8.PerSecond()), number(win.inFlight8.PerSecond()),
        ratio(win.inFlight8.PerSecond(), ref.inFlight8.PerSecond()));
    row("answers/s, 64 in flight", number(ref.inFlight64.PerSecond()), number(win.inFlight64.PerSecond()),
        ratio(win.inFlight64.PerSecond(), ref.inFlight64.PerSecond()),
        atLeast(win.inFlight64.PerSecond(), ref.inFlight64.PerSecond(), 0.75));
    row("  windows stalled 100 ms (8 / 64)", number(ref.inFlight8.stalls) + " / " + number(ref.inFlight64.stalls),
        number(win.inFlight8.stalls) + " / " + number(win.inFlight64.stalls));

    const double probeMax = r.floodUiProbeMs.Max();
    // Max of no samples is 0 and would pass the limit, hence the count. A single probe of 101 ms
    // loses the verdict.
    const bool live = r.floodUiProbeMs.Count() > 0 && probeMax <= 100;
    row("flood: answers/s", number(ref.flood.PerSecond()), number(win.flood.PerSecond()),
        ratio(win.flood.PerSecond(), ref.flood.PerSecond()),
        atLeast(win.flood.PerSecond(), ref.flood.PerSecond(), 0.85) + (live ? ", window live" : ", window NOT live"));
    row("flood: datagrams sent/s", number(ref.flood.sent / ref.flood.seconds),
        number(win.flood.sent / win.flood.seconds));
    row("flood: kernel drops, server socket", number(ref.floodServerDrops), number(win.floodServerDrops));
    row("flood: host Udp RcvbufErrors delta", number(ref.floodHostDelta.rcvbufErrors),
        number(win.floodHostDelta.rcvbufErrors));
    row("flood: host Udp InErrors delta", number(ref.floodHostDelta.inErrors), number(win.floodHostDelta.inErrors));
    row("flood: answers dropped at load generator", number(ref.flood.clientDrops), number(win.flood.clientDrops));
    row("flood: window probe p50 / p99 / max (ms)", "-",
        number(r.floodUiProbeMs.Percentile(50), 1) + " / " + number(r.floodUiProbeMs.Percentile(99), 1) + " / "
            + number(probeMax, 1),
        "", "live: every 20 ms probe run within 100 ms");

    // Paints are a total, divided by the window's own measured seconds: 120 paints in 2 s print as
    // 60.
    row("Memo2 repaints/s, 64 in flight", "-", number(r.paintsInFlight64 / win.inFlight64.seconds));
    row("Memo2 repaints/s, flood", "-", number(r.paintsFlood / win.flood.seconds));
    row("Memo2 reads back the latest datagram", "-",
        std::string(r.memo2LatestAfterRoundTrips ? "yes" : "NO") + " / " + (r.memo2LatestAfterInFlight ? "yes" : "NO"));

    row("press to box p50 (us)", "-", number(r.pressToBoxUs.Percentile(50)));
    row("press to box p99 (us)", "-", number(r.pressToBoxUs.Percentile(99)));
    row("  presses whose box shows the reply", "-", number(r.pressesWithReply) + "/" + number(r.presses));

    CpuTable(out_).Print(r);
}
