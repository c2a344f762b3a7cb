#pragma once

// A descriptor that becomes readable when signalled, so a thread blocked in
// poll() can be woken along with its sockets.
class IdWakeEvent {
public:
    IdWakeEvent();
    ~IdWakeEvent();
    IdWakeEvent(const IdWakeEvent &) = delete;
    IdWakeEvent &operator=(const IdWakeEvent &) = delete;

    int Handle() const { return fd_; }
    void Signal();
    // Clears the signalled state; returns whether it was set.
    bool Reset();

private:
    int fd_;
};
