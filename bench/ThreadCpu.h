#pragma once

#include <map>
#include <string>
#include <sys/types.h>

// CPU time of every thread of this process, from /proc/self/task/TID/schedstat
// (nanoseconds on the CPU), with each thread's name.
class ThreadCpu {
public:
    struct Thread {
        std::string name;
        long long nanoseconds = 0;
    };
    using Snapshot = std::map<pid_t, Thread>;

    static Snapshot Take();
    // CPU each thread used between two snapshots; threads not in both are left out.
    static Snapshot Between(const Snapshot &before, const Snapshot &after);
    static pid_t CurrentThread();
};
