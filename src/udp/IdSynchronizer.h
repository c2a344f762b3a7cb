#pragma once

#include "IdPlatform.h"

#include <functional>
#include <stop_token>

// Runs work on the thread that owns the window and blocks the calling thread
// until that work has returned. Implemented by the window toolkit.
class IdSynchronizer {
public:
    virtual ~IdSynchronizer() = default;

    // Returns true once `work` has run; rethrows whatever escaped it. Returns
    // false without running it when `stop` is requested before it started, so
    // a thread being stopped never waits on a window thread that is waiting
    // for it.
    virtual bool Synchronize(std::function<void()> work, std::stop_token stop) = 0;
};

// Lets a blocking wait on the window thread keep servicing hand-offs: while
// `Handle()` is readable there is work for `Service()`.
class IdWaitHook {
public:
    virtual ~IdWaitHook() = default;
    virtual IdNativeSocket Handle() const = 0;
    virtual void Service() = 0;
};
