#pragma once

#include "IdMemoryStream.h"
#include "IdPlatform.h"
#include "IdWakeEvent.h"

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

class TIdUDPServer;
class TIdSocketHandle;

// The one thread that waits on all of a server's bindings and hands each
// datagram to the server's read event.
class TIdUDPListenerThread {
public:
    static constexpr int WaitLimitMs = 1000;

    TIdUDPListenerThread(TIdUDPServer &server, std::size_t bufferSize);
    // Stops and joins.
    ~TIdUDPListenerThread();
    TIdUDPListenerThread(const TIdUDPListenerThread &) = delete;
    TIdUDPListenerThread &operator=(const TIdUDPListenerThread &) = delete;

    void Start();
    // Asks the loop to end and wakes it at once, including out of a pending hand-off.
    void Stop();
    void WaitFor();

private:
    void Run(std::stop_token stop);
    int waitReadable(std::vector<IdPollEntry> &fds);
    void ReadBinding(TIdSocketHandle &binding, std::stop_token stop);

    TIdUDPServer &server_;
    std::size_t bufferSize_;
    IdMemoryStream data_;
    IdWakeEvent wake_;
    std::chrono::steady_clock::time_point lastReceived_;
    bool inStream_ = false;  // the last datagram followed the one before closely
    std::jthread thread_;
};
