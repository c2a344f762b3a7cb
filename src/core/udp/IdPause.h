#pragma once

#include "IdLocks.h"

#include <chrono>

// A pause that End() cuts short. End() holds for good: a pause begun after
// it returns at once. The listener pauses after a failure with this, so
// stopping it never waits out the rest of a pause.
class IdPause {
public:
    void For(std::chrono::milliseconds length)
    {
        const auto until = std::chrono::steady_clock::now() + length;
        IdLock lock(mutex_);
        while (!ended_ && lock.WaitUntil(changed_, until)) {
        }
    }
    void End()
    {
        {
            IdLock lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

private:
    IdMutex mutex_;
    IdCondition changed_;
    bool ended_ ID_GUARDED_BY(mutex_) = false;
};
