#pragma once

#include "../udp/IdSynchronizer.h"
#include "../udp/IdWakeEvent.h"

#include <condition_variable>
#include <mutex>

// Work handed from other threads to the one thread that owns the queue. The
// owner runs it when its event loop sees `Handle()` readable, or when it
// calls RunPending itself; a caller that awaits its work sleeps until it has
// run. Free of any window toolkit: the owner's loop only has to watch one
// descriptor. The queue is a list through the hand-offs themselves, so
// handing over a hand-off that is used again allocates nothing.
class HandOffQueue : public IdSynchronizer {
public:
    HandOffQueue() = default;
    // Lets go of work that never ran.
    ~HandOffQueue() override;
    HandOffQueue(const HandOffQueue &) = delete;
    HandOffQueue &operator=(const HandOffQueue &) = delete;

    void Queue(IdHandOff &handOff) override;
    bool Await(IdHandOff &handOff, std::stop_token stop) override;
    void WakeWaiters() override;

    // Readable while work may be waiting.
    IdNativeSocket Handle() const { return wake_.Handle(); }
    // On the owning thread: runs what is queued, in order, then returns.
    void RunPending();

private:
    IdHandOff *take();
    void withdraw(IdHandOff &handOff);

    std::mutex mutex_;
    std::condition_variable changed_;
    IdHandOff *first_ = nullptr;
    IdHandOff *last_ = nullptr;
    IdWakeEvent wake_;
};
