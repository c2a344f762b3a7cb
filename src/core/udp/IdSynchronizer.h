#pragma once

#include "IdPlatform.h"

#include <exception>
#include <stop_token>

// A piece of work handed to the window thread. The object belongs to whoever
// hands it over and can be handed over again once it has been awaited, so a
// caller that hands over all the time keeps one and allocates nothing.
class IdHandOff {
public:
    IdHandOff() = default;
    virtual ~IdHandOff() = default;
    IdHandOff(const IdHandOff &) = delete;
    IdHandOff &operator=(const IdHandOff &) = delete;

    // The work, on the window thread.
    virtual void Run() = 0;

    // The synchronizer's bookkeeping from Queue until the hand-off has been
    // awaited; nobody else touches it.
    struct Ticket {
        enum State { Idle, Pending, Running, Done };
        State state = Idle;
        IdHandOff *next = nullptr;
        std::exception_ptr error;
    } ticket;
};

// Runs work on the thread that owns the window, in the order it was handed
// over, while the handing thread waits for it. Implemented by the window
// toolkit.
class IdSynchronizer {
public:
    virtual ~IdSynchronizer() = default;

    // Hands `handOff` over and returns at once. The caller must Await it
    // before it touches what the work uses, or hands it over again.
    virtual void Queue(IdHandOff &handOff) = 0;

    // Returns true once the work has run; rethrows whatever escaped it.
    // Returns false without running it when `stop` is requested before it
    // started, so a thread being stopped never waits on a window thread that
    // is waiting for it. The wait looks at `stop` when it starts and each
    // time WakeWaiters is called, so whoever requests the stop calls
    // WakeWaiters after it. Afterwards the hand-off can be queued again.
    virtual bool Await(IdHandOff &handOff, std::stop_token stop) = 0;

    // Makes every caller blocked in Await look at its stop request again.
    // No stop callback does this: MinGW-w64's runtime can hang in removing
    // one.
    virtual void WakeWaiters() = 0;
};

// Lets a blocking wait on the window thread keep servicing hand-offs: while
// `Handle()` is readable there is work for `Service()`. The wait brackets
// itself with WaitBegins and WaitEnds, so a window whose own loop learns of
// work another way has `Handle()` signalled only while someone watches it.
class IdWaitHook {
public:
    virtual ~IdWaitHook() = default;
    virtual IdNativeSocket Handle() const = 0;
    virtual void Service() = 0;
    virtual void WaitBegins() {}
    virtual void WaitEnds() {}
};
