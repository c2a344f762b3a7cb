#pragma once

#include "../udp/IdSynchronizer.h"
#include "../udp/IdWakeEvent.h"

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

// Hands work from other threads to the window thread. The window thread runs
// it whenever it processes events (its loop, modal boxes, explicit passes) and,
// through the wait hook, from inside a blocking wait of its own.
//
// Under load a hand-off follows the last one within microseconds, far sooner
// than a sleep and wake-up on either side take. So while hand-offs come in a
// stream, the window thread, after running one from its loop, watches a short
// while for the next before going back to its loop; and a caller watches a
// short while for its work to finish before it sleeps on it.
class UiSynchronizer : public QObject, public IdSynchronizer, public IdWaitHook {
    Q_OBJECT
public:
    // Must be created on the window thread.
    UiSynchronizer();

    bool Synchronize(std::function<void()> work, std::stop_token stop) override;

    IdNativeSocket Handle() const override { return wake_.Handle(); }
    void Service() override;

    // True while work runs from inside a blocking wait, where the window's own
    // input must stay queued.
    bool InBlockingWait() const { return blockingWaits_ > 0; }

    void RunPending();

private:
    struct Job {
        enum State { Pending, Running, Done };
        std::function<void()> work;
        std::atomic<State> state = Pending;
        std::exception_ptr error;
    };

    std::shared_ptr<Job> take();
    void run(Job &job);
    bool awaitMore();

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::atomic<bool> queued_ = false;  // queue_ is not empty
    bool watching_ = false;             // the window thread is watching for work, no need to wake it
    IdWakeEvent wake_;
    QSocketNotifier notifier_;
    int blockingWaits_ = 0;
    std::chrono::steady_clock::time_point lastDone_;  // when the window thread last finished work
    std::chrono::steady_clock::time_point lastCall_;  // guarded by mutex_: when work was last handed over
};
