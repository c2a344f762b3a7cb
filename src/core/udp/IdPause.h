#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A pause that ending it cuts short, for good: once ended, every pause
// returns at once.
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
