#include "HandOffQueue.h"

#include <algorithm>

std::shared_ptr<IdHandOff> HandOffQueue::Queue(std::function<void()> work)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    bool first;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        first = queue_.size() == 1;
    }
    // Otherwise the owner has been woken already and not yet emptied the
    // queue. Signalled outside the lock, so the owner does not wake only to
    // sleep on the lock again.
    if (first)
        wake_.Signal();
    return job;
}

bool HandOffQueue::Await(IdHandOff &handOff, std::stop_token stop)
{
    auto &job = static_cast<Job &>(handOff);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return job.state == Job::Done || stop.stop_requested(); });
    if (job.state == Job::Pending) {
        // Stopped before the owner took it: withdraw, it never runs.
        queue_.erase(std::find_if(queue_.begin(), queue_.end(), [&](const auto &j) { return j.get() == &job; }));
        return false;
    }
    // Already running on the owning thread, which is therefore not the one
    // waiting for us: it will finish.
    changed_.wait(lock, [&] { return job.state == Job::Done; });
    if (job.error)
        std::rethrow_exception(job.error);
    return true;
}

void HandOffQueue::WakeWaiters()
{
    // Taking the lock orders this after a waiter's look at its stop request:
    // one that has looked is asleep by now and gets the notification.
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

void HandOffQueue::RunPending()
{
    // Cleared before the queue is looked at, so work queued from here on
    // signals again.
    wake_.Reset();
    while (std::shared_ptr<Job> job = take()) {
        try {
            job->work();
        } catch (...) {
            job->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            job->state = Job::Done;
        }
        // Wakes only a caller that is really waiting; one that comes later
        // finds the work done.
        changed_.notify_all();
    }
}

std::shared_ptr<HandOffQueue::Job> HandOffQueue::take()
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return nullptr;
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    job->state = Job::Running;
    return job;
}
