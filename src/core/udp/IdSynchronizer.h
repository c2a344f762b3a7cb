#pragma once

#include "IdPlatform.h"

#include <functional>
#include <memory>
#include <stop_token>

// A piece of work handed to the window thread; what it is, is up to the synchronizer.
class IdHandOff {
public:
    virtual ~IdHandOff() = default;
};

// Runs work on the thread that owns the window, in the order it was handed
// over, while the handing thread waits for it. Implemented by the window
// toolkit.
class IdSynchronizer {
public:
    virtual ~IdSynchronizer() = default;

    // Hands `work` over and returns at once. The caller must Await it before
    // it touches what `work` uses.
    virtual std::shared_ptr<IdHandOff> Queue(std::function<void()> work) = 0;

    // Returns true once the work has run; rethrows whatever escaped it.
    // Returns false without running it when `stop` is requested before it
    // started, so a thread being stopped never waits on a window thread that
    // is waiting for it. The wait looks at `stop` when it starts and each
    // time WakeWaiters is called, so whoever requests the stop calls
    // WakeWaiters after it.
    virtual bool Await(IdHandOff &handOff, std::stop_token stop) = 0;

    // Makes every caller blocked in Await look at its stop request again.
    // No stop callback does this: MinGW-w64's runtime can hang in removing
    // one.
    virtual void WakeWaiters() = 0;
};

// Lets a blocking wait on the window thread keep servicing hand-offs: while
// `Handle()` is readable there is work for `Service()`.
class IdWaitHook {
public:
    virtual ~IdWaitHook() = default;
    virtual IdNativeSocket Handle() const = 0;
    virtual void Service() = 0;
};
