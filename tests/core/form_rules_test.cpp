// The toolkit's own rules, which any window toolkit shares.
#include "../../src/core/form/ApplicationText.h"
#include "../../src/core/form/HandOffQueue.h"
#include "../../src/core/form/LineBreaks.h"
#include "../../src/core/form/StrToIntDef.h"
#include "../support/Readable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
        {u"9999", 9999},   {u"0", 0},           {u"65535", 65535},   {u"+80", 80},
        {u"-1", -1},       {u"  123", 123},     {u"070", 70},        {u"$270F", 9999},
        {u"0x10", 16},     {u"x1f", 31},        {u"65536", 65536},   {u"2147483647", 2147483647},
        {u"-2147483648", -2147483647 - 1},     {u"2147483648", 7},  {u"", 7},
        {u" ", 7},         {u"abc", 7},         {u"12a", 7},         {u"123 ", 7},
        {u"1.5", 7},       {u"+", 7},           {u"-", 7},           {u"$", 7},
        {u"0x", 7},        {u"--1", 7},         {u"９９", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToIntDef(c.text, 7), c.expected) << testing::PrintToString(std::u16string(c.text));
}

TEST(LineBreaks, LoneLineBreaksBecomeCrLf)
{
    struct Case {
        std::u16string_view in, out;
    } cases[] = {
        {u"a\nb", u"a\r\nb"},       {u"a\rb", u"a\r\nb"},         {u"a\r\nb", u"a\r\nb"},
        {u"a\n\rb", u"a\r\n\r\nb"}, {u"a\r\r\nb", u"a\r\n\r\nb"}, {u"\n", u"\r\n"},
        {u"", u""},                 {u"x\n", u"x\r\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeLineBreaks(c.in), c.out) << testing::PrintToString(std::u16string(c.in));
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
        auto first = queue.Queue([&] { ran.push_back(1); });
        auto second = queue.Queue([&] {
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

} // namespace

TEST(HandOffQueue, WhatEscapesTheWorkReachesTheCaller)
{
    HandOffQueue queue;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        auto handOff = queue.Queue([] { throw std::runtime_error("handler failed"); });
        return queue.Await(*handOff, stop.get_token());
    });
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
    auto caller = std::async(std::launch::async, [&] {
        auto handOff = queue.Queue([&] { ++ran; });
        return queue.Await(*handOff, stop.get_token());
    });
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
    auto next = std::async(std::launch::async, [&] {
        auto handOff = queue.Queue([&] { ran += 10; });
        return queue.Await(*handOff, fresh.get_token());
    });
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
        auto handOff = queue.Queue([&] {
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
