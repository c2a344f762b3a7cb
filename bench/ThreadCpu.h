#pragma once

#include <map>
#include <set>
#include <string>
#include <sys/types.h>

// CPU time and context switches of every thread of a process, from
// /proc/PID/task/TID: schedstat (nanoseconds on the CPU) and status
// (voluntary and involuntary switches), with each thread's name.
class ThreadCpu {
public:
    struct Thread {
        std::string name;
        long long nanoseconds = 0;
        long long switches = 0;  // voluntary and involuntary
        long long involuntary = 0;  // of those, taken off the CPU while it could still run
        long long migrations = 0;  // moves to another CPU (0 where the kernel does not tell)
    };
    using Snapshot = std::map<pid_t, Thread>;

    // Every thread of `process`; 0 is this process.
    static Snapshot Take(pid_t process = 0);
    // What each thread used between two snapshots. Threads not in both are
    // left out, unless `countNew`: then one that came meanwhile counts from zero.
    static Snapshot Between(const Snapshot &before, const Snapshot &after, bool countNew = false);
    // The threads of this process that were not there at `before`.
    static std::set<pid_t> NewSince(const Snapshot &before);
    // CPU time of the whole of `process`, threads that ended included
    // (/proc/PID/stat, clock ticks).
    static long long ProcessNanoseconds(pid_t process);
    static pid_t CurrentThread();
};
