#pragma once

#include "../udp/IdSynchronizer.h"
#include "../udp/IdWakeEvent.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

// Work handed from other threads to the one thread that owns the queue. The
// owner runs it when its event loop sees `Handle()` readable, or when it
// calls RunPending itself; a caller that awaits its work sleeps until it has
// run. Free of any window toolkit: the owner's loop only has to watch one
// descriptor.
class HandOffQueue : public IdSynchronizer {
public:
    std::shared_ptr<IdHandOff> Queue(std::function<void()> work) override;
    bool Await(IdHandOff &handOff, std::stop_token stop) override;
    void WakeWaiters() override;

    // Readable while work may be waiting.
    IdNativeSocket Handle() const { return wake_.Handle(); }
    // On the owning thread: runs what is queued, in order, then returns.
    void RunPending();

private:
    struct Job : IdHandOff {
        enum State { Pending, Running, Done };
        std::function<void()> work;
        State state = Pending;
        std::exception_ptr error;
    };

    std::shared_ptr<Job> take();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    IdWakeEvent wake_;
};
