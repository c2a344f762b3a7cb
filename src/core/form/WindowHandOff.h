#pragma once

#include "HandOffQueue.h"

// The hand-off of both windows: work from the listener runs on the window
// thread whenever that thread processes events, and, through the wait hook,
// from inside a blocking wait of the window thread itself (the send
// button's reply wait), where the window's own input must stay queued.
// Each window only adds how its event loop learns that work is waiting.
class WindowHandOff : public IdSynchronizer, public IdWaitHook {
public:
    void Queue(IdHandOff &handOff) override;
    bool Await(IdHandOff &handOff, std::stop_token stop) override { return queue_.Await(handOff, stop); }
    void WakeWaiters() override { queue_.WakeWaiters(); }

    // Readable while work may be waiting (with WakenByWorkQueued: only
    // inside a blocking wait).
    IdNativeSocket Handle() const override { return queue_.Handle(); }
    // From inside a blocking wait: runs what is waiting with input held back.
    void Service() override;
    // Around that wait, which watches Handle().
    void WaitBegins() override { queue_.BeginWatch(); }
    void WaitEnds() override { queue_.EndWatch(); }

    // True while work runs from inside a blocking wait.
    bool InBlockingWait() const { return blockingWaits_ > 0; }

    // On the window thread: runs what is queued, in order.
    virtual void RunPending() { queue_.RunPending(); }

protected:
    // Called after work was queued, on the queuing thread.
    virtual void WorkQueued() {}
    // For a window whose loop is woken by WorkQueued: Handle() is then
    // signalled only inside a blocking wait, one wake-up per hand-off.
    void WakenByWorkQueued() { queue_.SignalOnlyWhileWatched(); }

private:
    HandOffQueue queue_;
    int blockingWaits_ = 0;
};
