#include "UiSynchronizer.h"

#include "SpinWait.h"

#include <algorithm>
#include <chrono>

namespace {

using std::chrono::microseconds;
using Clock = std::chrono::steady_clock;

// How long a caller watches for its work to finish before sleeping on it.
constexpr microseconds CallerWatch{200};
// How long the window thread watches for the next hand-off after one ran.
constexpr microseconds WindowWatch{200};
// The window thread goes back to its loop at least this often under load.
constexpr std::chrono::milliseconds MaxRunFromLoop{8};
// Only hand-offs that come about as close together as a watch lasts make a
// stream worth watching for; for sparser ones (a datagram now and then, the
// send button's own) watching would only burn the CPU.
constexpr microseconds StreamGap{250};

} // namespace

UiSynchronizer::UiSynchronizer() : notifier_(wake_.Handle(), QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &UiSynchronizer::RunPending);
}

bool UiSynchronizer::Synchronize(std::function<void()> work, std::stop_token stop)
{
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    bool streaming;
    {
        std::lock_guard lock(mutex_);
        if (stop.stop_requested())
            return false;
        queue_.push_back(job);
        queued_.store(true, std::memory_order_release);
        if (!watching_)
            wake_.Signal();
        const auto now = Clock::now();
        streaming = now - lastCall_ < StreamGap;
        lastCall_ = now;
    }

    if (streaming)
        SpinUntil([&] { return job->state.load(std::memory_order_acquire) == Job::Done || stop.stop_requested(); },
                  CallerWatch);

    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return job->state == Job::Done; });
    if (job->state == Job::Pending) {
        // Stopped before the window thread took it: withdraw, it never runs.
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        queued_.store(!queue_.empty(), std::memory_order_release);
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
    // Inside a blocking wait the caller has its own business; there, only
    // what is already queued runs.
    const bool fromLoop = blockingWaits_ == 0;
    const auto until = Clock::now() + MaxRunFromLoop;
    bool streaming = false;
    for (;;) {
        if (std::shared_ptr<Job> job = take()) {
            streaming = Clock::now() - lastDone_ < StreamGap;
            run(*job);
            lastDone_ = Clock::now();
            continue;
        }
        if (!fromLoop || !streaming || Clock::now() >= until || !awaitMore())
            return;
    }
}

std::shared_ptr<UiSynchronizer::Job> UiSynchronizer::take()
{
    std::lock_guard lock(mutex_);
    if (queue_.empty())
        return nullptr;
    std::shared_ptr<Job> job = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(!queue_.empty(), std::memory_order_release);
    job->state = Job::Running;
    return job;
}

void UiSynchronizer::run(Job &job)
{
    try {
        job.work();
    } catch (...) {
        job.error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        job.state.store(Job::Done, std::memory_order_release);
    }
    changed_.notify_all();
}

bool UiSynchronizer::awaitMore()
{
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty())
            return true;
        watching_ = true;
    }
    SpinUntil([&] { return queued_.load(std::memory_order_acquire); }, WindowWatch);
    std::lock_guard lock(mutex_);
    watching_ = false;
    return !queue_.empty();
}
