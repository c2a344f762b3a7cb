#include "UiSynchronizer.h"

#include <algorithm>

UiSynchronizer::UiSynchronizer() : notifier_(wake_.Handle(), QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &UiSynchronizer::RunPending);
}

bool UiSynchronizer::Synchronize(std::function<void()> work, std::stop_token stop)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);

    std::unique_lock lock(mutex_);
    if (stop.stop_requested())
        return false;
    queue_.push_back(job);
    wake_.Signal();

    changed_.wait(lock, stop, [&] { return job->state == Job::Done; });
    if (job->state == Job::Pending) {
        // Stopped before the window thread took it: withdraw, it never runs.
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        return false;
    }
    // Already running on the window thread: that thread is not the one
    // waiting for us, so it will finish.
    changed_.wait(lock, [&] { return job->state == Job::Done; });
    if (job->error)
        std::rethrow_exception(job->error);
    return true;
}

void UiSynchronizer::Service()
{
    ++blockingWaits_;
    RunPending();
    --blockingWaits_;
}

void UiSynchronizer::RunPending()
{
    wake_.Reset();
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                return;
            job = queue_.front();
            queue_.pop_front();
            job->state = Job::Running;
        }
        try {
            job->work();
        } catch (...) {
            job->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            job->state = Job::Done;
        }
        changed_.notify_all();
    }
}
