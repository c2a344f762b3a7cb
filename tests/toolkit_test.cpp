/*
 * Exercises memo text conversion, message boxes and the hand-off of work between threads, all from
 * the thread that owns the widgets. Opening a box blocks that thread, so a timer firing in the
 * box's own event loop inspects and accepts it. The hand-off tests block a second thread in
 * Synchronize while this one processes events, runs the work directly or requests a stop. Both
 * threads share the test's locals; the future is declared after them, so its destructor waits for
 * the task before they go.
 */
#include "support/EventWait.h"

#include "../src/toolkit/MemoText.h"
#include "../src/toolkit/ModalMessageBox.h"
#include "../src/toolkit/TApplication.h"
#include "../src/toolkit/UiSynchronizer.h"

#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <poll.h>
#include <future>
#include <thread>

namespace {

// Runs `inspect` on the modal box `show` opens, then confirms the box.
template <typename Show, typename Inspect>
void withModalBox(Show show, Inspect inspect)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ticks that come before the box is up find no modal message box and do nothing; the next
        // tick, 10 ms later, looks again.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = true;
            inspect(*box);
            box->accept();
        }
    });
    poll.start(10);
    show();
    // Without a box the expectations in `inspect` would not run at all, and the test would pass
    // having checked nothing.
    EXPECT_TRUE(seen);
}

} // namespace

TEST(MemoText, ABoxShowsItsLinesAndReadsBackWithCrLf)
{
    QPlainTextEdit memo;
    SetMemoText(memo, QStringLiteral("첫째\n둘째\r셋째\r\n"));
    // LF, CR and CR LF count as one break each: three breaks make four blocks, the last one empty.
    EXPECT_EQ(memo.document()->blockCount(), 4);
    EXPECT_EQ(memo.document()->findBlockByNumber(1).text(), QStringLiteral("둘째"));
    EXPECT_EQ(MemoText(memo), QStringLiteral("첫째\r\n둘째\r\n셋째\r\n"));

    // Markup stays text.
    SetMemoText(memo, QStringLiteral("<b>bold</b>&amp;"));
    EXPECT_EQ(MemoText(memo), QStringLiteral("<b>bold</b>&amp;"));

    // The same text again leaves the box alone (its undo history, its caret).
    int revision = memo.document()->revision();
    SetMemoText(memo, QStringLiteral("<b>bold</b>&amp;"));
    EXPECT_EQ(memo.document()->revision(), revision);
}

TEST(TApplication, ExceptionsAreShownWithTheErrorIcon)
{
    withModalBox([] { TApplication::ShowException(std::runtime_error("bind failed")); },
                 [](QMessageBox &box) {
                     EXPECT_EQ(box.icon(), QMessageBox::Critical);
                     EXPECT_EQ(box.text(), "bind failed.");
                     EXPECT_EQ(box.windowTitle(), TApplication::Title());
                 });
}

TEST(ModalMessageBox, ShowsPlainTextUpToTheFirstZeroWithOneOkButton)
{
    ModalMessageBox boxes;
    // The length of 16 carries the text past its zero: 14 units to show, the zero, and one unit
    // after it that must stay hidden.
    withModalBox([&] { boxes.Show(QString::fromUtf16(u"<b>성공</b>\n둘째 줄\0숨김", 16)); },
                 [](QMessageBox &box) {
                     EXPECT_EQ(box.text(), QStringLiteral("<b>성공</b>\n둘째 줄"));
                     EXPECT_EQ(box.textFormat(), Qt::PlainText);
                     EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
                     EXPECT_EQ(box.buttons().size(), 1);
                     EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
                     EXPECT_EQ(box.windowTitle(), TApplication::Title());
                 });
}

TEST(UiSynchronizer, WorkRunsOnTheWindowThreadAndTheCallerWaitsForIt)
{
    UiSynchronizer sync;
    std::atomic<bool> ran = false;
    std::thread::id ranOn;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        bool done = sync.Synchronize([&] { ranOn = std::this_thread::get_id(); ran = true; }, stop.get_token());
        // The work has finished by the time Synchronize returns.
        return done && ran.load();
    });
    // The caller stays blocked until this thread runs the work, so events come first; calling
    // get() here at once would leave both waiting.
    ASSERT_TRUE(processEventsUntil([&] { return ran.load(); }));
    EXPECT_TRUE(caller.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(UiSynchronizer, WhatEscapesTheWorkReachesTheCaller)
{
    UiSynchronizer sync;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] {
        // Thrown on the window thread, the exception must come out of Synchronize on the caller's
        // thread, from where the future carries it to get().
        sync.Synchronize([] { throw std::runtime_error("handler failed"); }, stop.get_token());
    });
    ASSERT_TRUE(processEventsUntil([&] { return caller.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_THROW(caller.get(), std::runtime_error);
}

TEST(UiSynchronizer, AStoppedCallerWithdrawsWorkThatHasNotStarted)
{
    UiSynchronizer sync;
    std::atomic<bool> ran = false;
    std::stop_source stop;
    auto caller = std::async(std::launch::async, [&] { return sync.Synchronize([&] { ran = true; }, stop.get_token()); });

    // Wait, without processing events, until the hand-off is pending.
    pollfd p{sync.Handle(), POLLIN, 0};
    // The handle turns readable once work is queued. Polling consumes nothing, so the work is
    // still pending when the stop comes.
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    stop.request_stop();
    ASSERT_EQ(caller.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(caller.get());

    sync.RunPending();
    EXPECT_FALSE(ran);
    // With the stop already requested, Synchronize must return false without queuing work that
    // this same thread would have to run.
    EXPECT_FALSE(sync.Synchronize([&] { ran = true; }, stop.get_token()));
    EXPECT_FALSE(ran);
}

TEST(UiSynchronizer, ServiceRunsPendingWorkAsPartOfABlockingWait)
{
    UiSynchronizer sync;
    bool inWait = false;
    std::stop_source stop;
    auto caller = std::async(std::launch::async,
                             [&] { return sync.Synchronize([&] { inWait = sync.InBlockingWait(); }, stop.get_token()); });
    pollfd p{sync.Handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    sync.Service();
    EXPECT_TRUE(caller.get());
    EXPECT_TRUE(inWait);
    EXPECT_FALSE(sync.InBlockingWait());
}

TEST(MemoText, ABurstOfReplacementsReadsBackTheLatestAtOnceAndShowsItWithinFrames)
{
    QPlainTextEdit memo;
    int contentChanges = 0;
    QObject::connect(memo.document(), &QTextDocument::contentsChange, [&] { ++contentChanges; });
    for (int i = 0; i < 200; ++i) {
        SetMemoText(memo, QStringLiteral("datagram %1\n").arg(i));
        ASSERT_EQ(MemoText(memo), QStringLiteral("datagram %1\r\n").arg(i));
    }
    // The widget is paced to the screen, not to the datagrams, and catches up.
    EXPECT_LT(contentChanges, 50);
    EXPECT_TRUE(processEventsUntil([&] { return memo.toPlainText() == QStringLiteral("datagram 199\n"); }));
}
