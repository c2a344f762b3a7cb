#include "CpuTable.h"

#include "BenchReport.h"
#include "TableText.h"

namespace {

// CPU a datagram sent against the loop's, so a sender that could not keep the
// pace in one run (a busy machine) does not tilt the ratio.
double ratioToLoop(const CpuUse &server, const CpuUse &loop)
{
    // A server at 12% for 10,000/s against a loop at 5% for 8,000/s gives 0.0012 / 0.000625 =
    // 1.92, where the bare percentages would say 2.4. A side without a rate counts as 0, and a
    // loop at 0 makes the result 0 instead of a division by zero.
    const double perDatagram = server.sentPerSecond > 0 ? server.percent / server.sentPerSecond : 0;
    const double loopPerDatagram = loop.sentPerSecond > 0 ? loop.percent / loop.sentPerSecond : 0;
    return loopPerDatagram > 0 ? perDatagram / loopPerDatagram : 0;
}

std::string percent(double value)
{
    return TableNumber(value, 1);
}

std::string threads(const CpuUse &use, bool withOthers)
{
    return percent(use.windowPercent) + " / " + percent(use.listenerPercent)
           + (withOthers ? " / " + percent(use.otherPercent) : "") + "   moves/s "
           + TableNumber(use.windowMovesPerSecond) + " / " + TableNumber(use.listenerMovesPerSecond);
}

// The tool's goal against the bare loop: with the senders apart, as the tool
// is used, 1.6x at 10,000/s and 2.0x at 1,000/s, every datagram answered;
// with everything shared the earlier 3x.
std::string goal(const CpuUse &tool, const CpuUse &loop, int perSecond, bool apart)
{
    const double limit = !apart ? 3.0 : perSecond >= 10000 ? 1.6 : 2.0;
    const bool met = loop.percent > 0 && ratioToLoop(tool, loop) <= limit;
    std::string text = "<= " + TableNumber(limit, 2) + "x " + (met ? "met" : "MISSED");
    if (apart)
        text += tool.answers >= tool.sent ? ", every one answered" : ", NOT every one answered";
    return text;
}

}  // namespace

void CpuTable::line(const std::string &what, const std::string &rest)
{
    // The first column is as wide as in columns(), so the detail lines stay aligned with the rows.
    std::fprintf(out_, "%-46s %s\n", what.c_str(), rest.c_str());
}

void CpuTable::columns(const std::string &what, const std::string &cpu, const std::string &ratio,
                       const std::string &answered, const std::string &switches, const std::string &goalText)
{
    char text[512];
    std::snprintf(text, sizeof text, "%-46s %6s %8s %8s %12s  %s", what.c_str(), cpu.c_str(), ratio.c_str(),
                  answered.c_str(), switches.c_str(), goalText.c_str());
    std::string line = text;
    // An empty goal leaves blanks at the end, which are cut here. For a line of nothing but blanks
    // find_last_not_of gives npos, and npos + 1 is 0, so all of it goes.
    line.erase(line.find_last_not_of(' ') + 1);
    std::fprintf(out_, "%s\n", line.c_str());
}

void CpuTable::server(const std::string &what, const CpuCase &c, const CpuUse &use, const std::string &goalText)
{
    if (!use.measured)
        return;
    const CpuUse &loop = c.reference;
    // A dash stands for the ratio when the loop used no CPU or was not run, as in a window-only
    // run.
    const std::string ratio = loop.percent > 0 ? TableNumber(ratioToLoop(use, loop), 2) + "x" : "-";
    const std::string switches = TableNumber(use.switchesPerDatagram, 2) + " ("
                                 + TableNumber(use.involuntaryPerDatagram, 2) + ")";
    columns(what, percent(use.percent), ratio, percent(use.AnsweredPercent()) + "%", switches, goalText);
    // The senders themselves could not keep the pace (a busy machine).
    if (use.sentPerSecond < 0.98 * c.perSecond)
        line("    senders kept only (datagrams/s)", TableNumber(use.sentPerSecond));
}

void CpuTable::Print(const BenchReport &r)
{
    if (r.cpu.empty())
        return;
    std::fprintf(out_, "\nCPU under paced senders: each server beside the bare loop, taking turns with it in one run\n"
                       "  %% core: the server's threads (Packet Sender: its whole process) over the run\n"
                       "  ratio: that CPU a datagram sent, against the bare loop's\n"
                       "  answered: of the datagrams sent, how many the senders had an answer for\n"
                       "  switches/dg: context switches of the server's threads a datagram sent (involuntary ones)\n");
    if (!r.cpuPlacementMissing.empty())
        std::fprintf(out_, "%s\n", r.cpuPlacementMissing.c_str());
    if (!r.packetSenderMissing.empty())
        std::fprintf(out_, "Packet Sender: no rows, %s\n", r.packetSenderMissing.c_str());
    for (const CpuPlacementRows &rows : r.cpu) {
        std::fprintf(out_, "\n%s\n", rows.description.c_str());
        for (const CpuCase &c : rows.cases)
            printCase(c, rows.apart);
        if (rows.apart && r.busyCpu.measured)
            printBusyCpu(r.busyCpu);
    }
}

void CpuTable::printBusyCpu(const BusyCpuRow &row)
{
    const CpuUse &use = row.use;
    columns("paced " + TableNumber(row.perSecond) + "/s, 1 sender, CPU " + TableNumber(row.busyCpu) + " busy", "% core",
            "", "answered", "switches/dg", "goal");
    const bool all = use.answers >= use.sent;
    const bool live = row.probeMs.Count() > 0 && row.probeMs.Max() <= 100;
    columns("  udptester, listener near its window thread", percent(use.percent), "",
            percent(use.AnsweredPercent()) + "%",
            TableNumber(use.switchesPerDatagram, 2) + " (" + TableNumber(use.involuntaryPerDatagram, 2) + ")",
            std::string(all ? "every one answered" : "NOT every one answered")
                + (live ? ", window live" : ", window NOT live"));
    line("    window / listener / other threads (%)", threads(use, true));
    line("    window probe p50 / p99 / max (ms)",
         TableNumber(row.probeMs.Percentile(50), 1) + " / " + TableNumber(row.probeMs.Percentile(99), 1) + " / "
             + TableNumber(row.probeMs.Max(), 1) + "   window thread ended on CPU " + TableNumber(row.windowCpuAfter));
}

void CpuTable::printCase(const CpuCase &c, bool apart)
{
    const std::string load = "paced " + TableNumber(c.perSecond) + "/s, " + TableNumber(c.senders)
                             + (c.senders == 1 ? " sender" : " senders");
    columns(load, "% core", "ratio", "answered", "switches/dg", "goal");
    server("  bare recvfrom/sendto loop", c, c.reference);
    server("  udptester", c, c.form, goal(c.form, c.reference, c.perSecond, apart));
    if (c.form.measured)
        line("    window / listener / other threads (%)", threads(c.form, true));
    server("  udptester, listener near its window thread", c, c.formPlaced);
    if (c.formPlaced.measured)
        line("    window / listener / other threads (%)", threads(c.formPlaced, true));
    server("  minimal Qt window", c, c.minimal);
    if (c.minimal.measured)
        line("    window / listener / other threads (%)",
             threads(c.minimal, true) + (c.minimalShowsLatest ? "" : "   its box did NOT show the latest datagram"));
    server("  floor: the same hand-off without the window", c, c.handOff);
    if (c.handOff.measured)
        line("    its handler / listener threads (%)", threads(c.handOff, false));
    server("  Packet Sender's GUI server, whole process", c, c.packetSender);
}
