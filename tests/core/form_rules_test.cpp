// The rules of the form that both windows share.
#include "../../src/core/form/ApplicationText.h"
#include "../../src/core/form/FormComponents.h"
#include "../../src/core/form/FormEntry.h"
#include "../../src/core/form/FormEventPass.h"
#include "../../src/core/form/FormStartup.h"
#include "../../src/core/form/HandOffQueue.h"
#include "../../src/core/form/LineBreaks.h"
#include "../../src/core/form/MessageBoxCopy.h"
#include "../../src/core/form/MessageBoxLayout.h"
#include "../../src/core/form/PacedText.h"
#include "../../src/core/form/StrToIntDef.h"
#include "../../src/core/form/WindowHandOff.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPServer.h"
#include "../support/Fakes.h"
#include "../support/QueuedWork.h"
#include "../support/Readable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <string_view>

TEST(StrToIntDef, PortFieldsFallBackToTheDefaultUnlessTheyAreIntegers)
{
    struct Case {
        std::u16string_view text;
        int expected;
    } cases[] = {
        {u"9999", 9999},
        {u"0", 0},
        {u"65535", 65535},
        {u"+80", 80},
        {u"-1", -1},
        {u"  123", 123},
        {u"070", 70},
        {u"$270F", 9999},
        {u"0x10", 16},
        {u"x1f", 31},
        {u"65536", 65536},
        {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},
        {u"2147483648", 7},
        {u"", 7},
        {u" ", 7},
        {u"abc", 7},
        {u"12a", 7},
        {u"123 ", 7},
        {u"1.5", 7},
        {u"+", 7},
        {u"-", 7},
        {u"$", 7},
        {u"0x", 7},
        {u"--1", 7},
        {u"９９", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToIntDef(c.text, 7), c.expected) << testing::PrintToString(std::u16string(c.text));
}

TEST(LineBreaks, LoneLineBreaksBecomeCrLf)
{
    struct Case {
        std::u16string_view in, out;
    } cases[] = {
        {u"a\nb", u"a\r\nb"},
        {u"a\rb", u"a\r\nb"},
        {u"a\r\nb", u"a\r\nb"},
        {u"a\n\rb", u"a\r\n\r\nb"},
        {u"a\r\r\nb", u"a\r\n\r\nb"},
        {u"\n", u"\r\n"},
        {u"", u""},
        {u"x\n", u"x\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeLineBreaks(c.in), c.out) << testing::PrintToString(std::u16string(c.in));
}

TEST(LineBreaks, WhatABoxSendsIsItsShownLinesJoinedWithCrLf)
{
    // The lines are as the box reports them: `lines` for a multi-line EDIT
    // (which breaks at CR LF and at a bare LF, not at a bare CR), or every LF
    // a break (a Qt text box's plain text).
    struct Case {
        std::u16string_view text;
        std::vector<BoxLine> lines;
        std::u16string_view sent;
    } cases[] = {
        {u"a\nb", {{0, 1}, {2, 1}}, u"a\r\nb"},
        {u"a\rb", {{0, 3}}, u"a\rb"},  // shown in one line: goes out as it is
        {u"a\r\nb", {{0, 1}, {3, 1}}, u"a\r\nb"},
        {u"a\n\rb", {{0, 1}, {2, 2}}, u"a\r\n\rb"},  // the CR after the break is the next line's
        {u"a\r\r\nb", {{0, 1}, {4, 1}}, u"a\r\nb"},  // one break shown, one CR LF
        {u"a\n\nb", {{0, 1}, {2, 0}, {3, 1}}, u"a\r\n\r\nb"},
        {u"x\r\ny\nz\rw", {{0, 1}, {3, 1}, {5, 3}}, u"x\r\ny\r\nz\rw"},
        {u"b\r\n", {{0, 1}, {3, 0}}, u"b\r\n"},
        {u"\nb", {{0, 0}, {1, 1}}, u"\r\nb"},
        {u"aaaa bbbb", {{0, 5}, {5, 4}}, u"aaaa bbbb"},  // wrapped at the box's width: no break
        {u"", {{0, 0}}, u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoinBoxLines(c.text, c.lines), c.sent) << testing::PrintToString(std::u16string(c.text));

    const struct {
        std::u16string_view text, sent;
    } everyLf[] = {
        {u"a\nb", u"a\r\nb"}, {u"\n", u"\r\n"}, {u"", u""}, {u"\nb\n\n", u"\r\nb\r\n\r\n"}, {u"a\rb\n", u"a\rb\r\n"}};
    for (const auto &c : everyLf)
        EXPECT_EQ(JoinBoxLines(c.text, LinesBetween(c.text, u'\n')), c.sent)
            << testing::PrintToString(std::u16string(c.text));
}

TEST(ApplicationText, TitleIsTheExecutableNameWithItsTailInLowerCase)
{
    struct Case {
        std::u16string_view path, title;
    } cases[] = {
        {u"/work/build/udptester", u"udptester"},
        {u"/opt/UdpTester", u"Udptester"},
        {u"C:/Tools/UDPTESTER.EXE", u"Udptester"},
        {u"C:\\Tools\\UdpTester.exe", u"Udptester"},
        {u"/home/u/.hidden", u".hidden"},
        {u"/a/b/my.tool.bin", u"my.tool"},
        {u"uDP", u"udp"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TitleFromPath(c.path), c.title) << testing::PrintToString(std::u16string(c.path));
}

TEST(ApplicationText, ExceptionTextGetsAFullStopAfterCharactersThatSortAfterIt)
{
    EXPECT_EQ(ExceptionText(u"Port in use"), u"Port in use.");
    EXPECT_EQ(ExceptionText(u"Done."), u"Done.");
    EXPECT_EQ(ExceptionText(u"Really?"), u"Really?.");
    EXPECT_EQ(ExceptionText(u"Wow!"), u"Wow!");
    EXPECT_EQ(ExceptionText(u"a-"), u"a-");
    EXPECT_EQ(ExceptionText(u""), u"");
}

TEST(HandOffQueue, HandingOverReturnsAtOnceAndTheOwnerRunsTheWorkInOrder)
{
    HandOffQueue queue;
    std::vector<int> ran;  // touched by the owner's work only, until the caller is done
    std::thread::id ranOn;
    std::promise<void> queued;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        auto first = QueueWork(queue, [&] { ran.push_back(1); });
        auto second = QueueWork(queue, [&] {
            ran.push_back(2);
            ranOn = std::this_thread::get_id();
        });
        queued.set_value();
        return queue.Await(*first, stop.get_token()) && queue.Await(*second, stop.get_token());
    });
    // Both are queued before anything has run them.
    ASSERT_EQ(queued.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    IdPollEntry entry{};
    entry.fd = queue.Handle();
    entry.events = POLLIN;
    ASSERT_EQ(IdPoll(&entry, 1, 5000), 1);
    queue.RunPending();
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(caller.get());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

namespace {

// Waits, without running anything, until work is waiting in `queue`.
bool workWaits(const HandOffQueue &queue)
{
    return readable(queue.Handle(), 5000);
}

}  // namespace

TEST(HandOffQueue, WhatEscapesTheWorkReachesTheCaller)
{
    HandOffQueue queue;
    std::stop_source stop;
    auto caller = HandOverFromAnotherThread(
        queue, [] { throw std::runtime_error("handler failed"); }, stop.get_token());
    ASSERT_TRUE(workWaits(queue));
    queue.RunPending();  // the owner itself is not hurt by it
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_THROW(caller.get(), std::runtime_error);
}

TEST(HandOffQueue, AStoppedCallerWithdrawsWorkThatHasNotStarted)
{
    HandOffQueue queue;
    std::atomic<int> ran = 0;
    std::stop_source stop;
    auto caller = HandOverFromAnotherThread(
        queue, [&] { ++ran; }, stop.get_token());
    ASSERT_TRUE(workWaits(queue));
    stop.request_stop();
    queue.WakeWaiters();
    const bool heard = caller.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!heard)
        queue.RunPending();  // lets the caller go, so that the test can tell
    EXPECT_TRUE(heard) << "the caller did not hear its stop";
    EXPECT_FALSE(caller.get());
    queue.RunPending();
    EXPECT_EQ(ran, 0);

    // Work that comes after the withdrawn one still runs.
    std::stop_source fresh;
    auto next = HandOverFromAnotherThread(
        queue, [&] { ran += 10; }, fresh.get_token());
    ASSERT_TRUE(workWaits(queue));
    queue.RunPending();
    ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(next.get());
    EXPECT_EQ(ran, 10);
}

TEST(HandOffQueue, AStopThatComesWhileTheWorkRunsWaitsForItToFinish)
{
    HandOffQueue queue;
    std::stop_source stop;
    bool finished = false;
    auto caller = std::async(std::launch::async, [&] {
        auto handOff = QueueWork(queue, [&] {
            stop.request_stop();
            finished = true;
        });
        const bool ran = queue.Await(*handOff, stop.get_token());
        return ran && finished;
    });
    ASSERT_TRUE(workWaits(queue));
    queue.RunPending();
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(caller.get());
}

namespace {

// A hand-off that counts its runs and fails when told to.
class CountedHandOff : public IdHandOff {
public:
    void Run() override
    {
        ++runs;
        if (fail)
            throw std::runtime_error("handler failed");
    }
    int runs = 0;
    bool fail = false;
};

}  // namespace

TEST(HandOffQueue, OneHandOffServesAgainAndAgainAndAFailureCostsItsOwnTurnOnly)
{
    HandOffQueue queue;
    CountedHandOff handOff;
    std::stop_source stop;
    // Each turn: fail on the second, and the third runs clean again.
    for (int turn = 1; turn <= 3; ++turn) {
        SCOPED_TRACE(turn);
        handOff.fail = turn == 2;
        auto caller = std::async(std::launch::async, [&] {
            queue.Queue(handOff);
            return queue.Await(handOff, stop.get_token());
        });
        ASSERT_TRUE(workWaits(queue));
        queue.RunPending();
        ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        if (turn == 2)
            EXPECT_THROW(caller.get(), std::runtime_error);
        else
            EXPECT_TRUE(caller.get());
        EXPECT_EQ(handOff.runs, turn);
    }
    // Handed over twice before it was awaited, its one place in the queue
    // would be lost: that is refused.
    queue.Queue(handOff);
    EXPECT_THROW(queue.Queue(handOff), std::logic_error);
    queue.RunPending();
    EXPECT_TRUE(queue.Await(handOff, stop.get_token()));
    EXPECT_EQ(handOff.runs, 4);
}

TEST(HandOffQueue, WithdrawnWorkLeavesTheRestInOrderAndCanBeHandedOverAgain)
{
    HandOffQueue queue;
    std::vector<int> ran;
    struct Numbered : IdHandOff {
        Numbered(std::vector<int> &ran, int n) : ran(ran), n(n) {}
        void Run() override { ran.push_back(n); }
        std::vector<int> &ran;
        int n;
    } one(ran, 1), two(ran, 2), three(ran, 3);
    for (IdHandOff *h :
         {static_cast<IdHandOff *>(&one), static_cast<IdHandOff *>(&two), static_cast<IdHandOff *>(&three)})
        queue.Queue(*h);
    // The middle one and then the last one are withdrawn by stopped callers.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(queue.Await(two, stopped.get_token()));
    EXPECT_FALSE(queue.Await(three, stopped.get_token()));
    queue.Queue(two);
    queue.RunPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    // Both have run: a stopped caller is told so, and never waits.
    EXPECT_TRUE(queue.Await(one, stopped.get_token()));
    EXPECT_TRUE(queue.Await(two, stopped.get_token()));
    // Nothing handed over: nothing to wait for.
    std::stop_source running;
    EXPECT_FALSE(queue.Await(three, running.get_token()));
}

TEST(HandOffQueue, WorkStillQueuedWhenItsQueueGoesIsLetGoUnrunAndCanBeHandedOverAgain)
{
    CountedHandOff handOff;
    {
        HandOffQueue gone;
        gone.Queue(handOff);
    }
    EXPECT_EQ(handOff.runs, 0);
    // The hand-off is its owner's again: a queue takes it as a fresh one.
    HandOffQueue queue;
    ASSERT_NO_THROW(queue.Queue(handOff));
    queue.RunPending();
    std::stop_source stop;
    EXPECT_TRUE(queue.Await(handOff, stop.get_token()));
    EXPECT_EQ(handOff.runs, 1);
}

TEST(HandOffQueue, AnOwnerWokenAnotherWayHasTheHandleSignalledOnlyWhileItWatches)
{
    // The Win32 window learns of work by a posted message; a byte on the
    // handle as well would wake it twice per hand-off.
    HandOffQueue queue;
    queue.SignalOnlyWhileWatched();
    int ran = 0;
    std::vector<std::shared_ptr<IdHandOff>> handedOver;
    const auto handOver = [&] { handedOver.push_back(QueueWork(queue, [&] { ++ran; })); };
    const struct {
        const char *what;
        std::function<void()> step;
        bool signalled;
        int ranSoFar;
    } steps[] = {
        {"work queued, nobody watching", handOver, false, 0},
        {"more work behind it", handOver, false, 0},
        {"a wait begins with work waiting", [&] { queue.BeginWatch(); }, true, 0},
        {"the wait runs it", [&] { queue.RunPending(); }, false, 2},
        {"work queued during the wait", handOver, true, 2},
        {"the wait runs that too", [&] { queue.RunPending(); }, false, 3},
        {"the wait ends, work comes",
         [&] {
             queue.EndWatch();
             handOver();
         },
         false, 3},
        {"the loop runs it", [&] { queue.RunPending(); }, false, 4},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        // A signal is looked for until it comes; its absence for a moment.
        EXPECT_EQ(readable(queue.Handle(), s.signalled ? 5000 : 20), s.signalled);
        EXPECT_EQ(ran, s.ranSoFar);
    }
}

namespace {

// A fixed clock the test moves by hand.
struct ManualClock {
    PacedText::Clock::time_point now{std::chrono::seconds(1000)};
    void Advance(std::chrono::milliseconds by) { now += by; }
};

// A widget that records what it was given and when its timer was asked for.
struct RecordingSurface {
    PacedText::Surface Functions()
    {
        return {[this] {
                    ++reads;
                    return widget;
                },
                [this](const std::u16string &crlf) {
                    if (refuse)
                        throw std::runtime_error("the widget takes no text");
                    shows.push_back(widget = crlf);
                },
                [this](std::chrono::milliseconds delay) { timers.push_back(delay); }};
    }

    std::u16string widget;
    std::vector<std::u16string> shows;
    std::vector<std::chrono::milliseconds> timers;
    int reads = 0;
    bool refuse = false;
};

constexpr std::chrono::milliseconds Frame{16};

// A paced box on a recording widget and a clock moved by hand.
class PacedTextTest : public ::testing::Test {
protected:
    ManualClock clock;
    RecordingSurface surface;
    PacedText paced{surface.Functions(), Frame, [this] { return clock.now; }};
};

}  // namespace

TEST_F(PacedTextTest, ABurstIsShownOncePerFrameAndReadsBackTheLatestAtOnce)
{

    // Nothing goes into the widget while the caller runs, not even the first
    // replacement: it goes in at the toolkit's next turn.
    paced.SetText(u"one\n");
    EXPECT_TRUE(surface.shows.empty());
    EXPECT_EQ(paced.Text(), u"one\r\n");
    EXPECT_EQ(surface.timers, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(0)}));
    paced.FrameDue();
    EXPECT_EQ(surface.shows, (std::vector<std::u16string>{u"one\r\n"}));

    // Within the frame: kept, read back at once, one timer for the rest of the frame.
    clock.Advance(std::chrono::milliseconds(5));
    paced.SetText(u"two\r");
    clock.Advance(std::chrono::milliseconds(5));
    paced.SetText(u"three");
    EXPECT_EQ(paced.Text(), u"three");
    EXPECT_TRUE(paced.HasPending());
    EXPECT_EQ(surface.shows.size(), 1u);
    EXPECT_EQ(surface.timers.size(), 2u);
    EXPECT_EQ(surface.timers.back(), std::chrono::milliseconds(11));

    // At the frame only the latest goes in.
    clock.Advance(std::chrono::milliseconds(11));
    paced.FrameDue();
    EXPECT_FALSE(paced.HasPending());
    EXPECT_EQ(surface.shows, (std::vector<std::u16string>{u"one\r\n", u"three"}));

    // A frame or more after the last one shown: kept all the same, for the
    // toolkit's next turn.
    clock.Advance(Frame);
    paced.SetText(u"four");
    EXPECT_EQ(surface.shows.size(), 2u);
    EXPECT_EQ(surface.timers.size(), 3u);
    EXPECT_EQ(surface.timers.back(), std::chrono::milliseconds(0));
    paced.FrameDue();
    EXPECT_EQ(surface.shows.back(), u"four");

    // A timer that finds nothing waiting shows nothing.
    paced.FrameDue();
    EXPECT_EQ(surface.shows.size(), 3u);
}

TEST_F(PacedTextTest, TheSameTextInAnyLineBreakFormChangesNothing)
{
    paced.SetText(u"eins\r\nzwei\r\n");
    paced.FrameDue();
    ASSERT_EQ(surface.shows.size(), 1u);
    for (std::u16string_view same : {u"eins\r\nzwei\r\n", u"eins\nzwei\n", u"eins\rzwei\r"}) {
        clock.Advance(Frame);
        paced.SetText(same);
    }
    EXPECT_EQ(surface.shows.size(), 1u);

    // Nor while a replacement waits: the same text as the pending one is no new one.
    clock.Advance(Frame);
    paced.SetText(u"drei");
    clock.Advance(std::chrono::milliseconds(1));
    paced.SetText(u"vier");
    paced.SetText(u"vier\n");
    paced.SetText(u"vier\n");
    EXPECT_EQ(paced.Text(), u"vier\r\n");
    EXPECT_EQ(surface.shows.size(), 1u);
    EXPECT_EQ(surface.timers.size(), 2u);
    paced.FrameDue();
    EXPECT_EQ(surface.shows.back(), u"vier\r\n");
}

TEST_F(PacedTextTest, TheWidgetIsReadAgainOnlyAfterItChanged)
{
    surface.widget = u"typed\r\n";
    EXPECT_EQ(paced.Text(), u"typed\r\n");
    EXPECT_EQ(paced.Text(), u"typed\r\n");
    EXPECT_EQ(surface.reads, 1);

    // The user edits the box.
    surface.widget = u"typed more";
    paced.ShownChanged();
    EXPECT_EQ(paced.Text(), u"typed more");
    EXPECT_EQ(surface.reads, 2);
}

// Reading the widget back can cost more than a datagram's exchange (a long
// line in rows on Windows), so a stream of replacements never reads it: each
// is compared with what was put in last, until the widget tells of a change
// of its own.
TEST_F(PacedTextTest, AReplacementIsComparedWithWhatWasPutInNotWithTheWidgetReadBack)
{
    paced.SetText(u"first");
    paced.FrameDue();
    const int readsBefore = surface.reads;
    for (std::u16string_view text : {u"second", u"third", u"third", u"fourth"}) {
        clock.Advance(Frame);
        paced.SetText(text);
        paced.FrameDue();
    }
    EXPECT_EQ(surface.reads, readsBefore);
    // The same text again is still no change.
    EXPECT_EQ(surface.shows, (std::vector<std::u16string>{u"first", u"second", u"third", u"fourth"}));

    // The user edits the box: the next replacement is compared with what it holds now.
    surface.widget = u"typed";
    paced.ShownChanged();
    clock.Advance(Frame);
    paced.SetText(u"typed");
    EXPECT_EQ(surface.reads, readsBefore + 1);
    EXPECT_FALSE(paced.HasPending());
    paced.SetText(u"fourth");
    EXPECT_TRUE(paced.HasPending());
    paced.FrameDue();
    EXPECT_EQ(surface.shows.back(), u"fourth");

    // A widget that refuses a text is read again before the next one.
    surface.refuse = true;
    clock.Advance(Frame);
    paced.SetText(u"refused");
    EXPECT_THROW(paced.FrameDue(), std::runtime_error);
    surface.refuse = false;
    const int readsThen = surface.reads;
    clock.Advance(Frame);
    paced.SetText(u"fourth");
    EXPECT_EQ(surface.reads, readsThen + 1);
    EXPECT_FALSE(paced.HasPending());
}

TEST_F(PacedTextTest, ItsRevisionChangesWithEveryChangeOfItsTextAndOnlyThen)
{
    RecordingSurface otherSurface;
    PacedText other(otherSurface.Functions(), Frame, [&] { return clock.now; });
    EXPECT_NE(paced.Revision(), TextBox::Unknown);
    // Two boxes never tell the same revision, so a reader cannot take one's
    // text for the other's.
    EXPECT_NE(paced.Revision(), other.Revision());

    std::vector<TextBox::Revision> seen{paced.Revision(), other.Revision()};
    const auto changed = [&] {
        const bool fresh = std::find(seen.begin(), seen.end(), paced.Revision()) == seen.end();
        seen.push_back(paced.Revision());
        return fresh;
    };
    paced.SetText(u"shown at once");
    EXPECT_TRUE(changed());
    paced.SetText(u"kept for the frame");
    EXPECT_TRUE(changed());
    // The same text, in any line-break form, is no change.
    const TextBox::Revision before = paced.Revision();
    paced.SetText(u"kept for the frame");
    EXPECT_EQ(paced.Revision(), before);
    // The user edits the widget (or undoes, or someone writes past the pacer).
    paced.ShownChanged();
    EXPECT_TRUE(changed());
    clock.Advance(Frame);
    paced.FrameDue();
    EXPECT_TRUE(changed());
    EXPECT_EQ(paced.Text(), u"kept for the frame");
    const TextBox::Revision settled = paced.Revision();
    EXPECT_EQ(paced.Text(), u"kept for the frame");
    EXPECT_EQ(paced.Revision(), settled);
}

TEST(PacedText, TheFrameFollowsTheScreensRefreshRate)
{
    EXPECT_EQ(PacedText::FrameOf(60), std::chrono::milliseconds(17));
    EXPECT_EQ(PacedText::FrameOf(144), std::chrono::milliseconds(7));
    EXPECT_EQ(PacedText::FrameOf(1000), std::chrono::milliseconds(4));
    EXPECT_EQ(PacedText::FrameOf(10), std::chrono::milliseconds(50));
    EXPECT_EQ(PacedText::FrameOf(0), std::chrono::milliseconds(16));
    EXPECT_EQ(PacedText::FrameOf(-1), std::chrono::milliseconds(16));
}

TEST(MessageBoxLayout, TheTextWrapsAndScrollsWithinTheWorkAreaAndTheBoxIsCentred)
{
    MessageBoxLayout::Room room;
    room.workArea = {0, 24, 1024, 744};
    room.frame = {4, 30, 4, 4};
    room.contents = {11, 11, 11, 11};
    room.spacing = 6;
    room.buttonRowHeight = 30;
    room.scrollBarWidth = 15;
    room.blankWidth = 7;

    // A wide screen keeps a message on one line up to the preferred width.
    EXPECT_EQ(MessageBoxLayout::WrapWidth(room), MessageBoxLayout::PreferredTextWidth);
    // A narrow one wraps it within the work area, frame, margins and scroll bar included.
    MessageBoxLayout::Room narrow = room;
    narrow.workArea.width = 320;
    EXPECT_EQ(MessageBoxLayout::WrapWidth(narrow), 320 - (4 + 4 + 11 + 11 + 15 + 7));
    narrow.workArea.width = 10;
    EXPECT_EQ(MessageBoxLayout::WrapWidth(narrow), 1);

    // The text view is as tall as the text while it fits, and scrolls beside a bar once it does not.
    const int room_for_text = 744 - (30 + 4 + 11 + 11 + 6 + 30);
    auto fits = MessageBoxLayout::TextView(room, 300, room_for_text);
    EXPECT_FALSE(fits.scrolls);
    EXPECT_EQ(fits.height, room_for_text);
    EXPECT_EQ(fits.width, 300);
    auto tall = MessageBoxLayout::TextView(room, 300, room_for_text + 1);
    EXPECT_TRUE(tall.scrolls);
    EXPECT_EQ(tall.height, room_for_text);
    EXPECT_EQ(tall.width, 300 + 15);

    // A box is at least as wide as its title needs, but never wider than the work area.
    MessageBoxLayout::Room titled = room;
    titled.minimumOuterWidth = 400;
    EXPECT_EQ(MessageBoxLayout::TextView(titled, 100, 20).width, 400 - (4 + 4 + 11 + 11));
    EXPECT_EQ(MessageBoxLayout::TextView(titled, 450, 20).width, 450);
    titled.minimumOuterWidth = 5000;
    EXPECT_EQ(MessageBoxLayout::TextView(titled, 100, 20).width, 1024 - (4 + 4 + 11 + 11));

    int left = 0, top = 0;
    MessageBoxLayout::Centre(room.workArea, 200, 100, left, top);
    EXPECT_EQ(left, 412);
    EXPECT_EQ(top, 24 + 322);
}

TEST(MessageBoxLayout, ATitleBarNeedsTheTitleAndASquareForEachButtonAndOneMore)
{
    struct Case {
        const char *what;
        int text;
        MessageBoxLayout::Margins frame;
        int buttons;
        int width;
    } cases[] = {
        {"a title bar 19 high over a 1-pixel border", 55, {1, 20, 1, 1}, 4, 1 + 1 + 55 + 5 * 19},
        {"a close button only", 55, {1, 20, 1, 1}, 1, 1 + 1 + 55 + 2 * 19},
        {"a resize handle below", 55, {1, 20, 1, 5}, 4, 1 + 1 + 55 + 5 * 19},
        {"no border at the sides", 55, {0, 24, 0, 0}, 4, 55 + 5 * 24},
        {"no buttons", 55, {4, 30, 4, 4}, 0, 4 + 4 + 55 + 26},
        {"an empty title", 0, {4, 30, 4, 4}, 4, 4 + 4 + 5 * 26},
        {"no frame at all", 55, {0, 0, 0, 0}, 4, 0},
        {"a frame without a title bar", 55, {2, 2, 2, 2}, 4, 0},
        {"nonsense counts as nothing", -10, {1, 20, 1, 1}, -3, 1 + 1 + 19},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageBoxLayout::TitleBarWidth(c.text, c.frame, c.buttons), c.width);
    }
}

TEST(MessageBoxLayout, ABoxShowsItsTextUpToTheFirstZero)
{
    EXPECT_EQ(MessageBoxLayout::Shown(std::u16string_view(u"보임\0숨김", 5)), u"보임");
    EXPECT_EQ(MessageBoxLayout::Shown(u"all of it"), u"all of it");
    EXPECT_EQ(MessageBoxLayout::Shown(std::u16string_view(u"\0x", 2)), u"");
}

TEST(MessageBoxCopy, CopiesTheWholeTextShownOrTheSelectedPartWithThePlatformsLineBreaks)
{
    using Copy = MessageBoxCopy;
    using enum MessageBoxCopy::LineBreak;
    // Breaks of all three kinds, then a zero the box stops showing at.
    const std::u16string_view reply(u"송신\r\n둘\r셋\n넷\0숨", 11);
    struct Case {
        const char *what;
        std::u16string_view text;
        Copy::Selection selected;
        Copy::LineBreak lineBreak;
        std::u16string_view copied;
    };
    const Case cases[] = {
        {"nothing selected, Linux", reply, {}, Lf, u"송신\n둘\n셋\n넷"},
        {"nothing selected, Windows", reply, {}, CrLf, u"송신\r\n둘\r\n셋\r\n넷"},
        {"an empty selection elsewhere", reply, {5, 5}, Lf, u"송신\n둘\n셋\n넷"},
        {"a part", reply, {1, 6}, CrLf, u"신\r\n둘\r\n"},
        {"a part selected backwards", reply, {6, 1}, Lf, u"신\n둘\n"},
        {"the LF of a pair whose CR is not selected", reply, {3, 5}, CrLf, u"\r\n둘"},
        {"a part reaching past the zero ends there", reply, {6, 100}, Lf, u"셋\n넷"},
        {"a part wholly past the zero: the whole text", reply, {10, 11}, Lf, u"송신\n둘\n셋\n넷"},
        {"the success box",
         u"송신을 성공했습니다\n응답 내용 : 응답 내용\r\n",
         {},
         Lf,
         u"송신을 성공했습니다\n응답 내용 : 응답 내용\n"},
        {"an empty text", u"", {}, CrLf, u""},
        {"two breaks in a row stay two", u"a\r\n\r\nb\n\nc", {}, Lf, u"a\n\nb\n\nc"},
        {"LF then CR is two breaks", u"a\n\rb", {}, CrLf, u"a\r\n\r\nb"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Copy::Copied(c.text, c.selected, c.lineBreak), c.copied) << c.what;
}

namespace {

// Records the toolkit passes the event pass asks for.
std::vector<bool> passes;
void recordPass(bool withInput)
{
    passes.push_back(withInput);
}

}  // namespace

TEST(WindowHandOff, WorkServicedFromABlockingWaitRunsWithInputHeldBack)
{
    WindowHandOff handOff;
    FormEventPass events(&recordPass, handOff);
    passes.clear();
    events.ProcessMessages();

    bool inWait = false;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        auto work = QueueWork(handOff, [&] {
            inWait = handOff.InBlockingWait();
            events.ProcessMessages();
        });
        return handOff.Await(*work, stop.get_token());
    });
    ASSERT_TRUE(readable(handOff.Handle(), 5000));
    handOff.Service();
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(caller.get());
    EXPECT_TRUE(inWait);
    EXPECT_FALSE(handOff.InBlockingWait());
    // Outside the wait the pass takes input; inside it holds input back.
    EXPECT_EQ(passes, (std::vector<bool>{true, false}));
}

namespace {

struct StartupCase {
    const char16_t *edit1, *edit2, *edit3;
    const char *host;
    int clientPort, serverPort;
};

}  // namespace

TEST(FormStartup, EachFieldFeedsItsOwnEndpointAndAPortTextThatIsNoIntegerIs9999)
{
    const StartupCase cases[] = {
        {u"127.0.0.1", u"abc", u"0", "127.0.0.1", 9999, 0},
        {u" nosuchhost ", u"1234", u"0", " nosuchhost ", 1234, 0},
        {u"LOCALHOST", u"9999", u"$0", "LOCALHOST", 9999, 0},
        {u"10.0.0.1", u"12a", u"0x0", "10.0.0.1", 9999, 0},
        {u"", u" 80", u"+0", "", 80, 0},
        {u"대상", u"", u"-0", "\xb4\xeb\xbb\xf3", 9999, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.edit1)));
        HandOffQueue queue;
        TIdUDPClient client;
        TIdUDPServer server(queue);
        RecordingNotice notice;
        FormStartup::Run(RecordingTextBox(c.edit1), RecordingTextBox(c.edit2), RecordingTextBox(c.edit3), client,
                         server, notice);
        EXPECT_EQ(client.Host, c.host);
        EXPECT_EQ(client.Port, c.clientPort);
        EXPECT_EQ(server.DefaultPort, c.serverPort);
        EXPECT_TRUE(server.Active());
        EXPECT_TRUE(notice.shown.empty());
    }

    // A server port text that is no integer is 9999 too. The server is kept
    // from taking that fixed port here: its one binding names no real address.
    HandOffQueue queue;
    TIdUDPClient client;
    TIdUDPServer server(queue);
    auto nowhere = std::make_unique<TIdSocketHandle>();
    nowhere->IP = "nowhere.invalid";
    server.Bindings().push_back(std::move(nowhere));
    RecordingNotice notice;
    FormStartup::Run(RecordingTextBox(u"x"), RecordingTextBox(u"1"), RecordingTextBox(u"12a"), client, server, notice);
    EXPECT_EQ(server.DefaultPort, 9999);
    EXPECT_FALSE(server.Active());
}

TEST(FormStartup, AServerThatCannotStartIsToldOnceAndStaysOff)
{
    // Someone else holds the port on every address.
    HandOffQueue queue;
    TIdUDPServer holder(queue);
    holder.DefaultPort = 0;
    holder.SetActive(true);
    const int taken = holder.Bindings()[0]->Socket().LocalAddress().port;

    TIdUDPClient client;
    TIdUDPServer server(queue);
    RecordingNotice notice;
    const std::string port = std::to_string(taken);
    FormStartup::Run(RecordingTextBox(u"127.0.0.1"), RecordingTextBox(u"9999"),
                     RecordingTextBox(std::u16string(port.begin(), port.end())), client, server, notice);
    EXPECT_FALSE(server.Active());
    EXPECT_EQ(notice.shown, (std::vector<std::u16string>{u"서버 실행 오류"}));
    // The client half is set up all the same.
    EXPECT_EQ(client.Host, "127.0.0.1");
    EXPECT_EQ(client.Port, 9999);
}

namespace {

// What the entry did, in order.
std::vector<std::string> entrySteps;

struct FakeApplication {
    static inline bool failToStart = false;
    explicit FakeApplication(const char *path)
    {
        if (failToStart)
            throw std::runtime_error("no application");
        entrySteps.push_back(std::string("application ") + path);
    }
    ~FakeApplication() { entrySteps.push_back("application gone"); }
    void exec() { entrySteps.push_back("event loop"); }
    static void ShowException(const std::exception &error)
    {
        entrySteps.push_back(std::string("shown: ") + error.what());
    }
};

struct FakeForm {
    static inline bool failToCreate = false;
    FakeForm()
    {
        if (failToCreate)
            throw std::runtime_error("no window");
        entrySteps.push_back("window made");
    }
    ~FakeForm() { entrySteps.push_back("window released"); }
    void show() { entrySteps.push_back("window shown"); }
};

}  // namespace

TEST(FormEntry, MakesTheWindowShowsItRunsTheLoopAndReturnsZeroWhateverEscapes)
{
    struct Case {
        const char *what;
        bool applicationFails, formFails;
        std::vector<std::string> steps;
    } cases[] = {
        {"a normal run",
         false,
         false,
         {"application prog", "window made", "window shown", "event loop", "window released", "application gone"}},
        {"a window that cannot be made", false, true, {"application prog", "shown: no window", "application gone"}},
        {"no application object", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        entrySteps.clear();
        FakeApplication::failToStart = c.applicationFails;
        FakeForm::failToCreate = c.formFails;
        EXPECT_EQ((RunForm<FakeApplication, FakeForm>("prog",
                                                      [](FakeApplication &application, FakeForm &form) {
                                                          form.show();
                                                          application.exec();
                                                      })),
                  0);
        EXPECT_EQ(entrySteps, c.steps);
    }
    FakeApplication::failToStart = FakeForm::failToCreate = false;
}

namespace {

// The window thread's hand-off, reachable from the test so that it can run
// what waits there as the window's event loop would.
struct ReachableHandOff : WindowHandOff {
    ReachableHandOff() { current = this; }
    ~ReachableHandOff() override { current = nullptr; }
    ReachableHandOff(const ReachableHandOff &) = delete;
    ReachableHandOff &operator=(const ReachableHandOff &) = delete;
    static inline ReachableHandOff *current = nullptr;
};

void noPass(bool)
{
}

// A window as both toolkits make it: its controls (Memo2 and Memo3 here)
// and the components, the controls let go first when it closes.
struct ComponentsForm {
    ComponentsForm()
    {
        components.Create(*this, [](const std::exception &) { ADD_FAILURE(); });
    }
    ~ComponentsForm()
    {
        controls.reset();
        controlsGone = true;
    }
    ComponentsForm(const ComponentsForm &) = delete;
    ComponentsForm &operator=(const ComponentsForm &) = delete;

    void FormCreate(ComponentsForm *)
    {
        components.Start(RecordingTextBox(u"127.0.0.1"), RecordingTextBox(u"9"), RecordingTextBox(u"0"));
    }
    void IdUDPServer1UDPRead(TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &binding)
    {
        if (controlsGone) {
            ++readsAfterControlsWent;
            return;
        }
        components.Answer(data, binding, controls->shown, controls->response);
    }

    struct Controls {
        RecordingTextBox shown, response{u"answer"};
    };
    std::unique_ptr<Controls> controls = std::make_unique<Controls>();
    static inline bool controlsGone = false;
    static inline int readsAfterControlsWent = 0;
    FormComponents<ReachableHandOff, RecordingNotice> components{&noPass, nullptr};
};

}  // namespace

TEST(FormComponents, CloseAfterTheControlsWithoutRunningTheReadHandOffThatWaitsNorHanging)
{
    ComponentsForm::controlsGone = false;
    ComponentsForm::readsAfterControlsWent = 0;
    auto form = std::make_unique<ComponentsForm>();
    ASSERT_TRUE(form->components.IdUDPServer1.Active());
    TIdUDPClient peer;
    peer.Host = "127.0.0.1";
    peer.Port = form->components.IdUDPServer1.Bindings()[0]->Socket().LocalAddress().port;

    // A datagram reaches the read handler on the window thread and is shown.
    peer.Send("first");
    ASSERT_TRUE(readable(ReachableHandOff::current->Handle(), 5000));
    ReachableHandOff::current->RunPending();
    EXPECT_EQ(form->controls->shown.Writes(), std::vector<std::u16string>{u"first"});

    // The next waits for the window thread when the window closes.
    peer.Send("second");
    ASSERT_TRUE(readable(ReachableHandOff::current->Handle(), 5000));
    std::promise<void> closing;
    auto closed = closing.get_future();
    std::thread closer([&form, done = std::move(closing)]() mutable {
        form.reset();
        done.set_value();
    });
    if (closed.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        closer.detach();  // it may never come back; the test has failed
        FAIL() << "the window did not close";
    }
    closer.join();
    EXPECT_EQ(ComponentsForm::readsAfterControlsWent, 0);
}
