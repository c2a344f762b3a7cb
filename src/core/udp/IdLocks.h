#pragma once

// Locks that Clang's thread-safety analysis (-Wthread-safety) can follow: a
// member marked ID_GUARDED_BY(m) is touched only with `m` held, a function
// marked ID_REQUIRES(m) is called only with it held, and the compiler says
// so where it is not. Other compilers see plain locks. libstdc++'s own
// std::mutex carries no such marks, hence the thin types here.

#include "IdPlatformThreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__clang__)
#define ID_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ID_THREAD_ANNOTATION(x)
#endif

#define ID_CAPABILITY(x) ID_THREAD_ANNOTATION(capability(x))
#define ID_SCOPED_CAPABILITY ID_THREAD_ANNOTATION(scoped_lockable)
#define ID_GUARDED_BY(x) ID_THREAD_ANNOTATION(guarded_by(x))
#define ID_REQUIRES(...) ID_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define ID_ACQUIRE(...) ID_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ID_RELEASE(...) ID_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ID_EXCLUDES(...) ID_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))

// The condition variable that goes with IdMutex.
using IdCondition = IdBasicCondition;

// A std::mutex (on Windows the system's slim lock) the analysis knows as a lock.
class ID_CAPABILITY("mutex") IdMutex {
public:
    void lock() ID_ACQUIRE() { mutex_.lock(); }
    void unlock() ID_RELEASE() { mutex_.unlock(); }

private:
    friend class IdLock;
    IdBasicMutex mutex_;
};

// Holds an IdMutex for its scope. A wait on a condition variable lets go of
// it and takes it again before it returns, so to the analysis the lock is
// held throughout, as it is for the code around the wait.
class ID_SCOPED_CAPABILITY IdLock {
public:
    explicit IdLock(IdMutex &mutex) ID_ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~IdLock() ID_RELEASE() {}
    IdLock(const IdLock &) = delete;
    IdLock &operator=(const IdLock &) = delete;

    void Wait(IdCondition &changed) { changed.wait(lock_); }
    // False once `until` has passed.
    bool WaitUntil(IdCondition &changed, std::chrono::steady_clock::time_point until)
    {
        return changed.wait_until(lock_, until) == std::cv_status::no_timeout;
    }

private:
    std::unique_lock<IdBasicMutex> lock_;
};
