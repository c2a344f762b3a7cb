#pragma once

#include "../udp/IdLocks.h"
#include "../udp/IdSynchronizer.h"
#include "../udp/IdWakeEvent.h"

// Work handed from other threads to the one thread that owns the queue. The
// owner runs it when its event loop sees `Handle()` readable, or when it
// calls RunPending itself; a caller that awaits its work sleeps until it has
// run. Free of any window toolkit: the owner's loop only has to watch one
// descriptor. The queue is a list through the hand-offs themselves, so
// handing over a hand-off that is used again allocates nothing.
//
// An owner whose loop learns of work another way (a posted window message)
// says so with SignalOnlyWhileWatched: the handle is then signalled only
// between BeginWatch and EndWatch, while a wait of the owner's really looks
// at it, so a hand-off costs one wake-up instead of two. Signalling and
// clearing are skipped when nobody needs them: each is a system call, and
// under Wine a round trip to its server.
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

    // Readable while work may be waiting and the handle is watched.
    IdNativeSocket Handle() const { return wake_.Handle(); }
    // On the owning thread: runs what is queued, in order, then returns.
    void RunPending();

    // From here on the handle is signalled only while watched.
    void SignalOnlyWhileWatched() ID_EXCLUDES(mutex_);
    // On the owning thread, around a wait that watches the handle: work
    // already waiting when it begins signals the handle at once.
    void BeginWatch() ID_EXCLUDES(mutex_);
    void EndWatch() ID_EXCLUDES(mutex_);

private:
    IdHandOff *take() ID_EXCLUDES(mutex_);
    void signalLocked() ID_REQUIRES(mutex_);
    void withdraw(IdHandOff &handOff) ID_REQUIRES(mutex_);

    // The lock guards the list and, from Queue until Await, the ticket of
    // every hand-off in it. The tickets are fields of other objects, which
    // the analysis cannot tie to this lock; Queue, Await, RunPending and
    // take touch them only while they hold it, as they do the list.
    IdMutex mutex_;
    IdCondition changed_;
    IdHandOff *first_ ID_GUARDED_BY(mutex_) = nullptr;
    IdHandOff *last_ ID_GUARDED_BY(mutex_) = nullptr;
    bool alwaysWatched_ ID_GUARDED_BY(mutex_) = true;
    int watches_ ID_GUARDED_BY(mutex_) = 0;
    bool signalled_ ID_GUARDED_BY(mutex_) = false;  // the handle may be readable
    IdWakeEvent wake_;
};
