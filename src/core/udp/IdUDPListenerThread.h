#pragma once

#include "IdMemoryStream.h"
#include "IdPause.h"
#include "IdPlatformSockets.h"
#include "IdPlatformThreads.h"
#include "IdSocket.h"
#include "IdSynchronizer.h"
#include "IdWakeEvent.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TIdSocketHandle;

// The one thread that waits on a set of bindings and hands their datagrams
// to a read step, one at a time and in order.
class TIdUDPListenerThread {
public:
    // Each wait is bounded though Stop() wakes it through the wake-up: were
    // that signal ever lost (on Windows the wake-up is a socket, and its send
    // can fail), the listener would still see its stop within a second
    // instead of hanging the close for good. Idle, it costs one empty wake a
    // second.
    static constexpr int WaitLimitMs = 1000;
    // How long the listener waits after a failed wait or receive before it
    // tries again: a failure that persists then costs a few calls a second.
    static constexpr std::chrono::milliseconds FailurePause{100};
    // The most datagrams taken off one socket per hand-off.
    static constexpr std::size_t MaxBatch = IdMaxDatagramBatch;

    // Called once per datagram, with the binding it came in on.
    using ReadStep = std::function<void(IdMemoryStream &data, TIdSocketHandle &binding)>;
    // The readiness wait, as IdPoll.
    using WaitFunction = int (*)(IdPollEntry *entries, std::size_t count, int timeoutMs);

    // Serves `bindings`, whose sockets are open and stay so until the
    // listener has ended. With a `synchronizer` the read step runs on its
    // thread while the listener waits; without one, on the listener thread.
    // `wait` is the system's own but where a test makes it fail.
    TIdUDPListenerThread(std::vector<TIdSocketHandle *> bindings, std::size_t bufferSize, ReadStep read,
                         IdSynchronizer *synchronizer, WaitFunction wait = IdPoll);
    // Stops and joins.
    ~TIdUDPListenerThread();
    TIdUDPListenerThread(const TIdUDPListenerThread &) = delete;
    TIdUDPListenerThread &operator=(const TIdUDPListenerThread &) = delete;

    void Start();
    // Asks the loop to end and wakes it at once, including out of a pending hand-off.
    void Stop();
    void WaitFor();

    // How often a wait or a receive has failed so far, each followed by a
    // pause. Not shown to anyone: the program reports nothing.
    std::size_t Failures() const { return failures_; }

    // Whether listeners keep to the CPU their read step last ran on (as
    // IdPlaceListenerByDefault unless switched; the benchmark switches it to
    // compare). Every listener of
    // the process takes a change at its next pass.
    static void SetFollowing(bool on) { following_.store(on, std::memory_order_relaxed); }
    static bool Following() { return following_.load(std::memory_order_relaxed); }
    // The CPU this listener keeps to, or -1 while it is free, and how often
    // it has taken one. For tests.
    int PlacedOn() const { return placedOn_.load(std::memory_order_relaxed); }
    std::size_t Moves() const { return moves_.load(std::memory_order_relaxed); }

private:
    struct Datagram {
        IdMemoryStream data;
        IdPeer from;
        std::uint32_t to = 0;
    };
    // Each datagram of a batch in its own stream; the streams are reused.
    struct Batch {
        std::vector<Datagram> datagrams = std::vector<Datagram>(MaxBatch);
        std::vector<IdDatagramSlot> receiveSlots = std::vector<IdDatagramSlot>(MaxBatch);
        // Slots from here on still point at a stream of the buffer size, as
        // they were made ready for a receive that did not fill them; those
        // before may hold a datagram, or have traded their stream.
        std::size_t usedSlots = MaxBatch;
    };
    // The batch in hand as work for the window thread: one object, handed
    // over again and again. Its fields, and the batch's streams, are written
    // by the listener before Queue and read by the window thread in Run; the
    // synchronizer's lock orders the two, and the listener touches them again
    // only after Await. That lock belongs to the synchronizer behind an
    // interface, so no ID_GUARDED_BY can name it here.
    class BatchHandOff : public IdHandOff {
    public:
        explicit BatchHandOff(TIdUDPListenerThread &listener) : listener_(listener) {}
        void Run() override
        {
            ranOn = IdCurrentCpu();
            listener_.Deliver(*batch, *binding, count, stop);
        }

        Batch *batch = nullptr;
        TIdSocketHandle *binding = nullptr;
        std::size_t count = 0;
        std::stop_token stop;
        // Where the window thread took it; read by the listener once awaited.
        int ranOn = -1;

    private:
        TIdUDPListenerThread &listener_;
    };

    void Run(const std::stop_token &stop);
    // Sets `failed` when the socket failed in a way it will likely repeat.
    std::size_t ReceiveBatch(Batch &batch, TIdSocketHandle &binding, bool &failed);
    void PauseAfterFailure();
    void Deliver(Batch &batch, TIdSocketHandle &binding, std::size_t count, const std::stop_token &stop);
    bool Settle(const std::stop_token &stop);
    void Follow(int cpu);

    const std::vector<TIdSocketHandle *> bindings_;
    const std::size_t bufferSize_;
    const ReadStep read_;
    IdSynchronizer *const synchronizer_;
    const WaitFunction wait_;
    // One batch in the window thread's hands, the other being received
    // meanwhile; they trade places at each hand-off.
    Batch batches_[2];
    int receiving_ = 0;
    // How many the last batch took, and the fewest a receive asks for.
    std::size_t lastBatch_ = MaxBatch;
    static constexpr std::size_t MinAsked = 4;
    // The batch on its way to the window thread; handed over until it has
    // been awaited.
    BatchHandOff handOff_{*this};
    bool handedOff_ = false;
    IdWakeEvent wake_;
    IdPause pause_;
    std::atomic<std::size_t> failures_ = 0;
    // The CPU the listener keeps to (-1: none); how many batches it waits
    // before it tries again after the window thread left it, and how many
    // of them are still to come.
    std::atomic<int> placedOn_ = -1;
    std::atomic<std::size_t> moves_ = 0;
    static constexpr std::size_t MaxHoldOff = 1u << 16;
    std::size_t holdOff_ = 0;
    std::size_t heldOff_ = 0;
    static inline std::atomic<bool> following_ = IdPlaceListenerByDefault;
    std::jthread thread_;
};
