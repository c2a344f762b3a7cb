#include "HandOffQueue.h"

#include <stdexcept>
#include <utility>

HandOffQueue::~HandOffQueue()
{
    // Whoever handed it over has stopped waiting; the hand-off is theirs
    // again, to hand over elsewhere or to destroy.
    while (IdHandOff *handOff = first_) {
        first_ = handOff->ticket.next;
        handOff->ticket.next = nullptr;
        handOff->ticket.state = IdHandOff::Ticket::Idle;
    }
}

void HandOffQueue::Queue(IdHandOff &handOff)
{
    IdHandOff::Ticket &ticket = handOff.ticket;
    IdLock lock(mutex_);
    if (ticket.state == IdHandOff::Ticket::Pending || ticket.state == IdHandOff::Ticket::Running)
        throw std::logic_error("a hand-off queued again before it was awaited");
    ticket.state = IdHandOff::Ticket::Pending;
    ticket.next = nullptr;
    ticket.error = nullptr;
    const bool first = first_ == nullptr;
    (first ? first_ : last_->ticket.next) = &handOff;
    last_ = &handOff;
    // Otherwise the owner has been woken already and not yet emptied the
    // queue. Signalled under the lock, so `signalled_` never claims less
    // than the handle holds and RunPending clears only what was signalled.
    if (first)
        signalLocked();
}

void HandOffQueue::signalLocked()
{
    if (signalled_ || !(alwaysWatched_ || watches_ > 0))
        return;
    signalled_ = true;
    wake_.Signal();
}

void HandOffQueue::SignalOnlyWhileWatched()
{
    IdLock lock(mutex_);
    alwaysWatched_ = false;
}

void HandOffQueue::BeginWatch()
{
    IdLock lock(mutex_);
    ++watches_;
    if (first_)
        signalLocked();
}

void HandOffQueue::EndWatch()
{
    IdLock lock(mutex_);
    --watches_;
}

bool HandOffQueue::Await(IdHandOff &handOff, std::stop_token stop)
{
    IdHandOff::Ticket &ticket = handOff.ticket;
    IdLock lock(mutex_);
    if (ticket.state == IdHandOff::Ticket::Idle)
        return false;
    while (ticket.state != IdHandOff::Ticket::Done && !stop.stop_requested())
        lock.Wait(changed_);
    if (ticket.state == IdHandOff::Ticket::Pending) {
        // Stopped before the owner took it: withdraw, it never runs.
        withdraw(handOff);
        ticket.state = IdHandOff::Ticket::Idle;
        return false;
    }
    // Already running on the owning thread, which is therefore not the one
    // waiting for us: it will finish.
    while (ticket.state != IdHandOff::Ticket::Done)
        lock.Wait(changed_);
    ticket.state = IdHandOff::Ticket::Idle;
    if (ticket.error)
        std::rethrow_exception(std::exchange(ticket.error, nullptr));
    return true;
}

void HandOffQueue::WakeWaiters()
{
    // Taking the lock orders this after a waiter's look at its stop request:
    // one that has looked is asleep by now and gets the notification.
    {
        IdLock lock(mutex_);
    }
    changed_.notify_all();
}

void HandOffQueue::RunPending()
{
    // Cleared before the queue is looked at, so work queued from here on
    // signals again.
    {
        IdLock lock(mutex_);
        if (signalled_) {
            signalled_ = false;
            wake_.Reset();
        }
    }
    while (IdHandOff *handOff = take()) {
        std::exception_ptr error;
        try {
            handOff->Run();
        } catch (...) {
            error = std::current_exception();
        }
        {
            IdLock lock(mutex_);
            handOff->ticket.error = std::move(error);
            handOff->ticket.state = IdHandOff::Ticket::Done;
        }
        // From here on the hand-off is its caller's again, who may reuse or
        // destroy it: it is not touched any more. This wakes only a caller
        // that is really waiting; one that comes later finds the work done.
        changed_.notify_all();
    }
}

IdHandOff *HandOffQueue::take()
{
    IdLock lock(mutex_);
    IdHandOff *handOff = first_;
    if (!handOff)
        return nullptr;
    first_ = handOff->ticket.next;
    if (!first_)
        last_ = nullptr;
    handOff->ticket.next = nullptr;
    handOff->ticket.state = IdHandOff::Ticket::Running;
    return handOff;
}

void HandOffQueue::withdraw(IdHandOff &handOff)
{
    IdHandOff *before = nullptr;
    for (IdHandOff *h = first_; h; before = h, h = h->ticket.next) {
        if (h != &handOff)
            continue;
        (before ? before->ticket.next : first_) = h->ticket.next;
        if (last_ == h)
            last_ = before;
        h->ticket.next = nullptr;
        return;
    }
}
