// The window under a steady stream of datagrams: closing it while they pour
// in, and a long run of them through the real window path.
#include "../support/EventWait.h"
#include "../support/LoopbackPeer.h"
#include "../support/RecordingBoxes.h"

#include "../../src/qt/Unit1.h"
#include "../support/MemoText.h"

#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t ServerPort = 9999;

// Aborts the test program when a step does not finish within its bound: a
// window that hangs on close must fail the test, not stall the suite.
class Watchdog {
public:
    Watchdog(const char *what, std::chrono::seconds limit)
        : thread_([this, what, limit] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, limit, [this] { return finished_; })) {
                  std::fprintf(stderr, "%s did not finish within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Resident memory of this process in KiB.
long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Senders that keep datagrams going to the window's server until stopped and
// count the answers they get back.
class Downpour {
public:
    explicit Downpour(int senders)
    {
        for (int s = 0; s < senders; ++s)
            threads_.emplace_back([this, s](std::stop_token stop) { pour(s, stop); });
    }
    int Answers() const { return answers_; }

private:
    void pour(int s, std::stop_token stop)
    {
        LoopbackPeer peer;
        const std::string datagram = "downpour " + std::to_string(s);
        int inFlight = 0;
        while (!stop.stop_requested()) {
            // A few in flight at a time keep the listener busy without
            // overrunning the socket; a closed window answers nothing, so
            // the count drains back by the time limit.
            if (inFlight < 4) {
                peer.SendTo(ServerPort, datagram);
                ++inFlight;
            }
            if (auto answer = peer.Receive(inFlight < 4 ? 0 : 5)) {
                ++answers_;
                --inFlight;
            } else if (inFlight >= 4) {
                inFlight = 0;
            }
        }
    }

    std::atomic<int> answers_{0};
    std::vector<std::jthread> threads_;
};

}  // namespace

TEST(FormUnderLoad, ClosingWhileDatagramsPourInNeitherHangsNorTouchesReleasedControls)
{
    constexpr int Cycles = 40;
    Downpour downpour(3);
    for (int cycle = 0; cycle < Cycles; ++cycle) {
        SCOPED_TRACE(cycle);
        Watchdog watchdog("a start, flood and close of the window", 60s);
        RecordingBoxes boxes;
        auto form = std::make_unique<TForm1>(&boxes);
        ASSERT_TRUE(form->IdUDPServer1.Active()) << boxes.shown.join(' ').toStdString();
        form->show();
        // Let a varying number of answers through first, so the close meets
        // the hand-off at different points.
        const int before = downpour.Answers();
        const int wanted = 1 + (cycle % 8) * 5;
        ASSERT_TRUE(processEventsUntil([&] { return downpour.Answers() - before >= wanted; }, 30s));
        form->close();
        form.reset();
        // The port is free again at once: the server was switched off.
        EXPECT_NO_THROW(LoopbackPeer{ServerPort});
    }
}

// Several senders, each with a few datagrams in flight, through the window
// for 100,000 datagrams. Memo3 changes now and then as the run goes on, so
// every answer says which stretch of the run it belongs to: a sender's
// answers must come in the order of its datagrams, one for each, never from
// an earlier stretch after a later one.
TEST(FormUnderLoad, AHundredThousandDatagramsAreAllAnsweredInOrderAndMemoryStaysFlat)
{
    constexpr int Senders = 4;
    constexpr int PerSender = 25'000;
    constexpr int InFlight = 4;
    constexpr int WarmUp = 10'000;  // answers before the memory baseline is taken
    constexpr int Stretch = 1'000;  // answers between changes of Memo3

    Watchdog watchdog("the soak run", std::chrono::seconds(600));
    RecordingBoxes boxes;
    auto form = std::make_unique<TForm1>(&boxes);
    ASSERT_TRUE(form->IdUDPServer1.Active()) << boxes.shown.join(' ').toStdString();
    form->show();
    auto *memo2 = form->findChild<QPlainTextEdit *>("Memo2");
    auto *memo3 = form->findChild<QPlainTextEdit *>("Memo3");
    ASSERT_TRUE(memo2 && memo3);
    memo3->setPlainText("stretch 0");

    std::atomic<int> answered{0};
    std::atomic<int> finished{0};
    // Each sender's own; read once it has been joined.
    std::vector<std::string> failures(Senders);
    std::vector<int> lastStretch(Senders, 0);
    std::vector<std::jthread> senders;
    for (int s = 0; s < Senders; ++s) {
        senders.emplace_back([&, s] {
            LoopbackPeer peer;
            int sent = 0, received = 0;
            auto fail = [&](const std::string &why) {
                failures[s] = "sender " + std::to_string(s) + " after " + std::to_string(received) + " answers: " + why;
            };
            while (received < PerSender) {
                while (sent < PerSender && sent - received < InFlight)
                    peer.SendTo(ServerPort, "soak " + std::to_string(s) + " " + std::to_string(sent++));
                auto answer = peer.Receive();
                if (!answer) {
                    fail("no answer within 5 s");
                    break;
                }
                int stretch = -1;
                if (answer->fromPort != ServerPort || std::sscanf(answer->bytes.c_str(), "stretch %d", &stretch) != 1) {
                    fail("answer \"" + answer->bytes + "\"");
                    break;
                }
                if (stretch < lastStretch[s]) {
                    fail("stretch " + std::to_string(stretch) + " after " + std::to_string(lastStretch[s]));
                    break;
                }
                lastStretch[s] = stretch;
                ++received;
                ++answered;
            }
            ++finished;
        });
    }

    long warmResident = 0;
    int stretch = 0;
    const bool done = processEventsUntil(
        [&] {
            const int n = answered;
            if (!warmResident && n >= WarmUp)
                warmResident = residentKiB();
            if (n / Stretch > stretch) {
                stretch = n / Stretch;
                memo3->setPlainText(QStringLiteral("stretch %1").arg(stretch));
            }
            return finished == Senders;
        },
        std::chrono::seconds(540));
    senders.clear();
    ASSERT_TRUE(done) << answered << " answered";
    for (int s = 0; s < Senders; ++s) {
        EXPECT_EQ(failures[s], "");
        // The answers followed Memo3 through the run.
        EXPECT_GE(lastStretch[s], Senders * PerSender / Stretch / 2) << "sender " << s;
    }
    EXPECT_EQ(answered, Senders * PerSender);
    EXPECT_TRUE(MemoText(*memo2).startsWith("soak ")) << MemoText(*memo2).toStdString();

    // Memory after the run is within a small bound of that after warm-up.
    // AddressSanitizer holds freed memory back on purpose; its leak check
    // covers that build instead.
    const long endResident = residentKiB();
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(endResident - warmResident, 8 * 1024)
        << warmResident << " KiB after warm-up, " << endResident << " KiB at the end";
#endif
    std::printf("resident: %ld KiB after warm-up, %ld KiB after %d datagrams\n", warmResident, endResident,
                Senders * PerSender);

    // And the window still closes at once: one listener wait at most.
    const auto closing = Clock::now();
    form->close();
    form.reset();
    EXPECT_LT(Clock::now() - closing, 3s);
    EXPECT_NO_THROW(LoopbackPeer{ServerPort});
}
