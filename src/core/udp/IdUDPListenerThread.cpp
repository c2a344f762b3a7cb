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
      wait_(wait),
      batch_(MaxBatch),
      slots_(MaxBatch)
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
    // and only before it takes the next ones does it wait for the batch in
    // hand to have been handled. So datagrams are still handled one at a
    // time, in order, and wait in the socket meanwhile; but at a steady pace
    // the batch is done long before the next datagram comes, and nobody has
    // to wake the listener for it.
    //
    // Except while datagrams come faster than one a hand-off: then more will
    // be waiting by the time the window thread is done, and a wake-up for
    // the first of them would only put the listener to sleep again on the
    // hand-off. After a batch of more than one, the listener waits for its
    // hand-off first and then takes what has come meanwhile, without a wait
    // on the socket; a receive that finds nothing sends it back to waiting.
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
            if (stop.stop_requested() || !Settle(stop))
                break;
            if (fds[i].revents == 0)
                continue;
            TIdSocketHandle &binding = *bindings_[i];
            std::size_t count = ReceiveBatch(binding, failed);
            if (count == 0)
                continue;
            try {
                if (synchronizer_) {
                    handOff_.binding = &binding;
                    handOff_.count = count;
                    handOff_.stop = stop;
                    synchronizer_->Queue(handOff_);
                    handedOff_ = true;
                    takeAtOnce = takeAtOnce || count > 1;
                } else {
                    Deliver(binding, count, stop);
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

std::size_t TIdUDPListenerThread::ReceiveBatch(TIdSocketHandle &binding, bool &failed)
{
    // Everything the socket already holds, up to one batch, so one hand-off
    // serves a burst; on Linux in one call, or two where a burst follows a
    // steady pace. A datagram too large for the buffer costs itself only.
    std::size_t count = 0;
    for (std::size_t calls = 0; calls < MaxBatch && count < MaxBatch; ++calls) {
        // A datagram at a time is the usual case: only the slots the last
        // receives used are made ready again.
        for (std::size_t i = count; i < usedSlots_; ++i) {
            batch_[i].data.SetSize(bufferSize_);
            slots_[i].buffer = batch_[i].data.Memory();
            slots_[i].capacity = bufferSize_;
        }
        usedSlots_ = count;
        // First room for twice the last batch: at a steady pace of one
        // datagram at a time a receive is set up for a few, not for a whole
        // batch. A burst that fills them is asked for the rest.
        const std::size_t asked = calls == 0 ? std::min(MaxBatch, std::max(MinAsked, 2 * lastBatch_))
                                             : MaxBatch - count;
        std::size_t got;
        try {
            got = binding.Socket().ReceiveQueued(&slots_[count], asked);
        } catch (const EIdSocketError &error) {
            // A refusal of an earlier answer, reported late: the socket works on.
            if (IdIsPassingReceiveError(error.LastError()))
                continue;
            failed = true;
            break;
        }
        const std::size_t end = count + got;
        usedSlots_ = end;
        for (std::size_t i = count; i < end; ++i) {
            const IdDatagramSlot &slot = slots_[i];
            if (slot.length > slot.capacity)
                continue;
            // Kept datagrams close up over dropped ones; their streams trade places.
            Datagram &d = batch_[count];
            if (count != i)
                std::swap(d.data, batch_[i].data);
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

void TIdUDPListenerThread::Deliver(TIdSocketHandle &binding, std::size_t count, const std::stop_token &stop)
{
    for (std::size_t i = 0; i < count; ++i) {
        // At shutdown the rest of the batch is dropped.
        if (stop.stop_requested())
            return;
        binding.SetPeer(batch_[i].from, batch_[i].to);
        try {
            read_(batch_[i].data, binding);
        } catch (...) {
            // A failing handler costs its own datagram only.
        }
    }
}
