#pragma once

#include "IdMemoryStream.h"
#include "IdPlatform.h"
#include "IdSocket.h"
#include "IdWakeEvent.h"

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

class IdHandOff;
class TIdUDPServer;
class TIdSocketHandle;

// The one thread that waits on all of a server's bindings and hands their
// datagrams to the server's read event, one at a time and in order.
class TIdUDPListenerThread {
public:
    static constexpr int WaitLimitMs = 1000;
    // The most datagrams taken off one socket per hand-off.
    static constexpr std::size_t MaxBatch = 32;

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
    struct Datagram {
        IdMemoryStream data;
        IdPeer from;
    };

    void Run(std::stop_token stop);
    std::size_t ReceiveBatch(TIdSocketHandle &binding);
    void Deliver(TIdSocketHandle &binding, std::size_t count, std::stop_token stop);
    bool Settle(std::stop_token stop);

    TIdUDPServer &server_;
    std::size_t bufferSize_;
    // Each datagram of a batch in its own stream; the streams are reused.
    std::vector<Datagram> batch_;
    // The batch on its way to the window thread, until it has been handled.
    std::shared_ptr<IdHandOff> handOff_;
    IdWakeEvent wake_;
    std::jthread thread_;
};
