#pragma once

#include "../udp/IdSynchronizer.h"
#include "../udp/IdWakeEvent.h"

#include <QObject>
#include <QSocketNotifier>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

// Hands work from other threads to the window thread. The window thread runs
// it whenever it processes events (its loop, modal boxes, explicit passes) and,
// through the wait hook, from inside a blocking wait of its own.
class UiSynchronizer : public QObject, public IdSynchronizer, public IdWaitHook {
    Q_OBJECT
public:
    // Must be created on the window thread.
    UiSynchronizer();

    bool Synchronize(std::function<void()> work, std::stop_token stop) override;

    int Handle() const override { return wake_.Handle(); }
    void Service() override;

    // True while work runs from inside a blocking wait, where the window's own
    // input must stay queued.
    bool InBlockingWait() const { return blockingWaits_ > 0; }

    void RunPending();

private:
    struct Job {
        enum State { Pending, Running, Done };
        std::function<void()> work;
        State state = Pending;
        std::exception_ptr error;
    };

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    IdWakeEvent wake_;
    QSocketNotifier notifier_;
    int blockingWaits_ = 0;
};
