#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A pause that End() cuts short. End() holds for good: a pause begun after
// it returns at once. The listener pauses after a failure with this, so
// stopping it never waits out the rest of a pause.
class IdPause {
public:
    void For(std::chrono::milliseconds length)
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, length, [&] { return ended_; });
    }
    void End()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
};
