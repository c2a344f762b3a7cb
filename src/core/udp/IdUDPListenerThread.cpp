#include "IdUDPListenerThread.h"

#include "IdException.h"
#include "IdSocketHandle.h"
#include "IdSynchronizer.h"

#include <algorithm>
#include <utility>

TIdUDPListenerThread::TIdUDPListenerThread(std::vector<TIdSocketHandle *> bindings, std::size_t bufferSize,
                                           ReadStep read, IdSynchronizer *synchronizer, WaitFunction wait)
    : bindings_(std::move(bindings)),
      bufferSize_(bufferSize),
      read_(std::move(read)),
      synchronizer_(synchronizer),
      wait_(wait)
{
}

TIdUDPListenerThread::~TIdUDPListenerThread()
{
    Stop();
    WaitFor();
}

void TIdUDPListenerThread::Start()
{
    thread_ = std::jthread([this](const std::stop_token &stop) { Run(stop); });
}

void TIdUDPListenerThread::Stop()
{
    thread_.request_stop();
    wake_.Signal();
    pause_.End();
    if (synchronizer_)
        synchronizer_->WakeWaiters();
}

void TIdUDPListenerThread::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

void TIdUDPListenerThread::Run(const std::stop_token &stop)
{
    std::vector<IdPollEntry> fds;
    for (TIdSocketHandle *b : bindings_)
        fds.push_back(IdReadable(b->Socket().Handle()));
    fds.push_back(IdReadable(wake_.Handle()));

    // The listener does not sleep twice per batch, once on the window thread
    // and once on the socket: it goes back to waiting for datagrams at once,
    // takes the next ones as they come, and only before it hands them over
    // does it wait for the batch in hand to have been handled. So datagrams
    // are still handled one at a time, in order, but the listener's receives
    // and the window thread's answers run side by side, not by turns: under
    // Wine each is a few round trips to its server, and by turns they could
    // not keep up with 10,000 datagrams a second. What comes beyond the
    // batch taken meanwhile waits in the socket. At a steady pace the batch
    // is done long before the next datagram comes, and nobody has to wake
    // the listener for it.
    //
    // Except while datagrams come faster than one a hand-off: then more will
    // be waiting by the time the window thread is done, and a wake-up for
    // the first of them would only put the listener to sleep again on the
    // hand-off. After a batch of more than one, the listener takes what has
    // come meanwhile at once, without a wait on the socket; a receive that
    // finds nothing sends it back to waiting.
    bool takeAtOnce = false;
    while (!stop.stop_requested()) {
        if (placedOn_.load(std::memory_order_relaxed) >= 0 && !Following())
            Follow(-1);
        for (auto &f : fds)
            f.revents = 0;
        int ready;
        if (takeAtOnce) {
            for (std::size_t i = 0; i < bindings_.size(); ++i)
                fds[i].revents = fds[i].events;
            ready = static_cast<int>(bindings_.size());
            takeAtOnce = false;
        } else {
            ready = wait_(fds.data(), fds.size(), WaitLimitMs);
        }
        if (ready < 0 && IdLastError() != IdErrorInterrupted)
            PauseAfterFailure();
        if (ready <= 0)
            continue;
        bool failed = false;
        for (std::size_t i = 0; i < bindings_.size(); ++i) {
            if (stop.stop_requested())
                break;
            if (fds[i].revents == 0)
                continue;
            TIdSocketHandle &binding = *bindings_[i];
            Batch &batch = batches_[receiving_];
            std::size_t count = ReceiveBatch(batch, binding, failed);
            if (count == 0)
                continue;
            // At a stop the batch just taken is dropped with the one in hand.
            if (!Settle(stop))
                break;
            try {
                if (synchronizer_) {
                    handOff_.batch = &batch;
                    handOff_.binding = &binding;
                    handOff_.count = count;
                    handOff_.stop = stop;
                    synchronizer_->Queue(handOff_);
                    handedOff_ = true;
                    receiving_ ^= 1;
                    takeAtOnce = takeAtOnce || count > 1;
                } else {
                    Deliver(batch, binding, count, stop);
                }
            } catch (...) {
                // A hand-off that cannot be made costs its batch only.
            }
        }
        if (failed)
            PauseAfterFailure();
    }
    // The batch's streams go with this thread.
    Settle(stop);
}

bool TIdUDPListenerThread::Settle(const std::stop_token &stop)
{
    if (!handedOff_)
        return true;
    bool handled = true;
    try {
        handled = synchronizer_->Await(handOff_, stop);
    } catch (...) {
        // Whatever escaped the hand-off cost that batch only.
    }
    handedOff_ = false;
    if (handled)
        Follow(handOff_.ranOn);
    return handled;
}

void TIdUDPListenerThread::Follow(int cpu)
{
    // Each datagram wakes the listener, which wakes the window thread; on
    // one CPU the second wake-up need not cross to another. So the listener
    // keeps to the CPU the window thread last took a batch on. The window
    // thread stays free, and the scheduler often wakes it on another, idle
    // CPU because the listener is still running on this one: then the
    // listener lets go at once and waits twice as many batches as the last
    // time before it tries again, so chasing costs a move now and then,
    // never one a datagram. The same letting go takes it off a CPU that
    // another program has taken, from which the scheduler moves the window
    // thread away: within one batch.
    if (!Following())
        cpu = -1;
    const int placed = placedOn_.load(std::memory_order_relaxed);
    if (placed >= 0) {
        if (cpu == placed) {
            holdOff_ /= 2;
            return;
        }
        IdFreeThread();
        placedOn_.store(-1, std::memory_order_relaxed);
        holdOff_ = std::min(2 * holdOff_ + 1, MaxHoldOff);
        heldOff_ = holdOff_;
        return;
    }
    if (cpu < 0)
        return;
    if (heldOff_ > 0) {
        --heldOff_;
        return;
    }
    // Only where the process may run: a CPU the user's taskset has taken
    // from the process since is not taken up again.
    if (IdProcessAllowsCpu(cpu) && IdKeepThreadOnCpu(cpu)) {
        placedOn_.store(cpu, std::memory_order_relaxed);
        moves_.fetch_add(1, std::memory_order_relaxed);
    } else {
        holdOff_ = MaxHoldOff;
        heldOff_ = holdOff_;
    }
}

void TIdUDPListenerThread::PauseAfterFailure()
{
    // A failure the system keeps reporting would otherwise be retried at
    // once, for ever, at a whole core. A stop ends the pause.
    ++failures_;
    pause_.For(FailurePause);
}

std::size_t TIdUDPListenerThread::ReceiveBatch(Batch &batch, TIdSocketHandle &binding, bool &failed)
{
    // Everything the socket already holds, up to one batch, so one hand-off
    // serves a burst; on Linux in one call, or two where a burst follows a
    // steady pace. A datagram too large for the buffer costs itself only.
    std::size_t count = 0;
    for (std::size_t calls = 0; calls < MaxBatch && count < MaxBatch; ++calls) {
        // A datagram at a time is the usual case: only the slots the last
        // receives used are made ready again.
        for (std::size_t i = count; i < batch.usedSlots; ++i) {
            batch.datagrams[i].data.SetSize(bufferSize_);
            batch.receiveSlots[i].buffer = batch.datagrams[i].data.Memory();
            batch.receiveSlots[i].capacity = bufferSize_;
        }
        batch.usedSlots = count;
        // First room for twice the last batch: at a steady pace of one
        // datagram at a time a receive is set up for a few, not for a whole
        // batch. A burst that fills them is asked for the rest.
        const std::size_t asked = calls == 0 ? std::min(MaxBatch, std::max(MinAsked, 2 * lastBatch_))
                                             : MaxBatch - count;
        std::size_t got;
        try {
            got = binding.Socket().ReceiveQueued(&batch.receiveSlots[count], asked);
        } catch (const EIdSocketError &error) {
            // A refusal of an earlier answer, reported late: the socket works on.
            if (IdIsPassingReceiveError(error.LastError()))
                continue;
            failed = true;
            break;
        }
        const std::size_t end = count + got;
        batch.usedSlots = end;
        for (std::size_t i = count; i < end; ++i) {
            const IdDatagramSlot &slot = batch.receiveSlots[i];
            if (slot.length > slot.capacity)
                continue;
            // Kept datagrams close up over dropped ones; their streams trade places.
            Datagram &d = batch.datagrams[count];
            if (count != i)
                std::swap(d.data, batch.datagrams[i].data);
            d.data.SetSize(slot.length);
            d.data.SetPosition(0);
            d.from = {slot.fromAddress, slot.fromPort};
            d.to = slot.toAddress;
            ++count;
        }
        // Fewer than asked: the socket has nothing more.
        if (got < asked)
            break;
    }
    lastBatch_ = count;
    return count;
}

void TIdUDPListenerThread::Deliver(Batch &batch, TIdSocketHandle &binding, std::size_t count,
                                   const std::stop_token &stop)
{
    for (std::size_t i = 0; i < count; ++i) {
        // At shutdown the rest of the batch is dropped.
        if (stop.stop_requested())
            return;
        Datagram &d = batch.datagrams[i];
        binding.SetPeer(d.from, d.to);
        try {
            read_(d.data, binding);
        } catch (...) {
            // A failing handler costs its own datagram only.
        }
    }
}
