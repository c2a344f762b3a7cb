#pragma once

#include "../core/form/HandOffQueue.h"

#include <QObject>
#include <QSocketNotifier>

// Hands work from other threads to the window thread. The window thread runs
// it whenever it processes events (its loop, modal boxes, explicit passes)
// and, through the wait hook, from inside a blocking wait of its own.
class UiSynchronizer : public QObject, public IdSynchronizer, public IdWaitHook {
    Q_OBJECT
public:
    // Must be created on the window thread.
    UiSynchronizer();

    std::shared_ptr<IdHandOff> Queue(std::function<void()> work) override { return queue_.Queue(std::move(work)); }
    bool Await(IdHandOff &handOff, std::stop_token stop) override { return queue_.Await(handOff, stop); }
    void WakeWaiters() override { queue_.WakeWaiters(); }

    IdNativeSocket Handle() const override { return queue_.Handle(); }
    void Service() override;

    // True while work runs from inside a blocking wait, where the window's own
    // input must stay queued.
    bool InBlockingWait() const { return blockingWaits_ > 0; }

    void RunPending() { queue_.RunPending(); }

private:
    HandOffQueue queue_;
    QSocketNotifier notifier_;
    int blockingWaits_ = 0;
};
