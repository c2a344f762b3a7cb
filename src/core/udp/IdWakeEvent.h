#pragma once

#include "IdPlatform.h"

// A handle that becomes readable when signalled, so a thread blocked in the
// readiness wait can be woken along with its sockets.
class IdWakeEvent {
public:
    IdWakeEvent();
    ~IdWakeEvent();
    IdWakeEvent(const IdWakeEvent &) = delete;
    IdWakeEvent &operator=(const IdWakeEvent &) = delete;

    IdNativeSocket Handle() const { return handle_; }
    void Signal();
    // Clears the signalled state; returns whether it was set.
    bool Reset();

private:
    IdSocketsSession session_;
    IdNativeSocket handle_;
};
