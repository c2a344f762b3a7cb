#pragma once

#include "IdMemoryStream.h"
#include "IdPlatform.h"
#include "IdSocket.h"
#include "IdWakeEvent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class IdHandOff;
class IdSynchronizer;
class TIdSocketHandle;

// The one thread that waits on a set of bindings and hands their datagrams
// to a read step, one at a time and in order.
class TIdUDPListenerThread {
public:
    static constexpr int WaitLimitMs = 1000;
    // The most datagrams taken off one socket per hand-off.
    static constexpr std::size_t MaxBatch = IdMaxDatagramBatch;

    // Called once per datagram, with the binding it came in on.
    using ReadStep = std::function<void(IdMemoryStream &data, TIdSocketHandle &binding)>;

    // Serves `bindings`, whose sockets are open and stay so until the
    // listener has ended. With a `synchronizer` the read step runs on its
    // thread while the listener waits; without one, on the listener thread.
    TIdUDPListenerThread(std::vector<TIdSocketHandle *> bindings, std::size_t bufferSize, ReadStep read,
                         IdSynchronizer *synchronizer);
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
        std::uint32_t to = 0;
    };

    void Run(std::stop_token stop);
    std::size_t ReceiveBatch(TIdSocketHandle &binding);
    void Deliver(TIdSocketHandle &binding, std::size_t count, std::stop_token stop);
    bool Settle(std::stop_token stop);

    const std::vector<TIdSocketHandle *> bindings_;
    const std::size_t bufferSize_;
    const ReadStep read_;
    IdSynchronizer *const synchronizer_;
    // Each datagram of a batch in its own stream; the streams are reused.
    std::vector<Datagram> batch_;
    std::vector<IdDatagramSlot> slots_;
    // The batch on its way to the window thread, until it has been handled.
    std::shared_ptr<IdHandOff> handOff_;
    IdWakeEvent wake_;
    std::jthread thread_;
};
