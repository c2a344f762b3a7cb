// In-process benchmark of the window's datagram path against a bare loop.
// Needs UDP port 9999 free and, to model the real program, an X display.
#include "BenchDriver.h"
#include "CpuPin.h"
#include "FormUnderTest.h"
#include "Payloads.h"
#include "HandOffServer.h"
#include "MinimalWindow.h"
#include "ReferenceServer.h"
#include "ReportTable.h"

#include "../src/core/exchange/WireText.h"
#include "../src/qt/TApplication.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

bool port9999Free()
{
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(9999);
    bool free = ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    ::close(fd);
    return free;
}

// Others (the tests) may hold the port for a while; wait a bounded time.
bool waitForPort9999(int seconds)
{
    for (int i = 0; i < seconds * 10; ++i) {
        if (port9999Free())
            return true;
        if (i == 0)
            std::fprintf(stderr, "bench: waiting for UDP port 9999 to be free\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

}  // namespace

int main(int argc, char **argv)
{
    // --seconds S: length of each timed phase. For profiling one thing:
    // --only reference|udptester: one side alone; --round-trips-only TURNS:
    // nothing but TURNS turns of 500 round trips; --cpu-seconds S: length of
    // each paced run of the CPU table (0: none), taken in --cpu-turns N
    // turns (3); --cpu-only 1: nothing but the CPU table; --packetsender
    // PROGRAM: Packet Sender's rows with that program ("": none).
    double phaseSeconds = 2.0;
    double cpuSeconds = 3.0;
    auto sides = BenchDriver::Sides::Both;
    int roundTripTurns = 0;
    bool cpuOnly = false;
    int cpuTurns = 3;
    std::string packetSender = "packetsender";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            phaseSeconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--cpu-only") == 0)
            cpuOnly = std::atoi(argv[i + 1]) != 0;
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0)
            cpuSeconds = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--cpu-turns") == 0)
            cpuTurns = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--packetsender") == 0)
            packetSender = argv[i + 1];
        else if (std::strcmp(argv[i], "--round-trips-only") == 0)
            roundTripTurns = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0)
            sides = std::strcmp(argv[i + 1], "reference") == 0 ? BenchDriver::Sides::ReferenceOnly
                                                               : BenchDriver::Sides::WindowOnly;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "bench: no DISPLAY, using the offscreen platform\n");
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (!waitForPort9999(120)) {
        std::fprintf(stderr, "bench: UDP port 9999 stayed taken\n");
        return 2;
    }

    TApplication application(argv[0]);
    application.setQuitOnLastWindowClosed(false);
    FormUnderTest form;
    if (!form.ServerStarted()) {
        std::fprintf(stderr, "bench: the window's server could not take port 9999\n");
        return 2;
    }
    if (!form.ShowAndWaitExposed()) {
        std::fprintf(stderr, "bench: the window was never exposed\n");
        return 2;
    }

    WireText wire;
    Payloads payloads(wire.Encode(u"송신 내용 "));
    // Every server of the benchmark answers what the window answers.
    const std::string answer = wire.Encode(form.Memo3Text().toStdU16String());
    ReferenceServer reference(answer);
    int loopCpu, senderCpu;
    TwoUsableCpus(loopCpu, senderCpu);
    std::optional<ReferenceServer> apart;
    if (loopCpu >= 0)
        apart.emplace(answer, loopCpu);
    BenchReport report;
    BenchDriver driver(form, &form.Form(), reference.Port(), payloads,
                       std::chrono::duration_cast<BenchClock::duration>(std::chrono::duration<double>(phaseSeconds)),
                       sides);
    if (apart)
        driver.SetApartReference(apart->Port(), senderCpu);
    driver.SetCpuAccounting(
        reference.ThreadId(), {apart ? apart->ThreadId() : 0},
        std::chrono::duration_cast<BenchClock::duration>(std::chrono::duration<double>(cpuSeconds)));
    HandOffServer handOff(answer);
    driver.SetHandOffFloor(handOff.Port(), handOff.Threads(), handOff.HandlerThread());
    MinimalWindow minimal(answer);
    if (!minimal.ShowAndWaitExposed()) {
        std::fprintf(stderr, "bench: the minimal window was never exposed\n");
        return 2;
    }
    driver.SetMinimalWindow(minimal);
    driver.SetPacketSender(packetSender, answer);
    driver.SetCpuOnly(cpuOnly);
    driver.SetCpuTurns(cpuTurns);
    if (roundTripTurns > 0) {
        driver.SetRoundTripTurns(roundTripTurns);
        driver.SetRoundTripsOnly(true);
    }
    std::exception_ptr failed;
    std::thread run([&] {
        try {
            driver.Run(report);
        } catch (...) {
            failed = std::current_exception();
        }
        QMetaObject::invokeMethod(&application, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    application.exec();
    run.join();
    if (failed)
        std::rethrow_exception(failed);

    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    ReportTable(stdout).Print(report);
    return 0;
}
