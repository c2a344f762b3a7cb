#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

// The lock and the condition variable between threads of the process. On
// Windows the system's own slim lock and condition variable: MinGW's
// std::mutex and std::condition_variable sleep and wake on semaphores, and
// under Wine every such wait and release is a round trip to its server,
// which made a hand-off to the window thread and back three times as dear.
// Each is a pointer, zero while free, as the system's are; the same shapes
// as std's, so std::unique_lock takes the lock.
#ifdef _WIN32
class IdSlimMutex {
public:
    IdSlimMutex() = default;
    IdSlimMutex(const IdSlimMutex &) = delete;
    IdSlimMutex &operator=(const IdSlimMutex &) = delete;
    void lock();
    void unlock();

private:
    friend class IdSlimCondition;
    void *state_ = nullptr;
};

class IdSlimCondition {
public:
    IdSlimCondition() = default;
    IdSlimCondition(const IdSlimCondition &) = delete;
    IdSlimCondition &operator=(const IdSlimCondition &) = delete;
    void wait(std::unique_lock<IdSlimMutex> &lock);
    std::cv_status wait_until(std::unique_lock<IdSlimMutex> &lock, std::chrono::steady_clock::time_point until);
    void notify_one();
    void notify_all();

private:
    void *state_ = nullptr;
};

using IdBasicMutex = IdSlimMutex;
using IdBasicCondition = IdSlimCondition;
#else
using IdBasicMutex = std::mutex;
using IdBasicCondition = std::condition_variable;
#endif

// Where threads run, so that two threads that wake each other all the time
// can be kept on one CPU. Whether the listener does so unless told
// otherwise: not while it has not been measured to pay. On this project's
// Linux machine it came out no cheaper than a free listener, and dearer at a
// steady 1,000 datagrams/s from one sender; under Wine no cheaper either.
inline constexpr bool IdPlaceListenerByDefault = false;
// CPUs are numbered from 0 (on Windows within the process's processor
// group).
//
// The CPU the calling thread runs on at this moment, or -1 where the system
// cannot tell.
int IdCurrentCpu();
// Whether the process may run on `cpu`: on Linux what its main thread may
// (what taskset gave the program, or later gave all its threads), on
// Windows the process's affinity mask.
bool IdProcessAllowsCpu(int cpu);
// Keeps the calling thread on `cpu` alone; false when the system refuses.
bool IdKeepThreadOnCpu(int cpu);
// Gives the calling thread every CPU the process may use again.
bool IdFreeThread();
// The CPUs the calling thread may run on now, in increasing order.
std::vector<int> IdThreadCpus();
