#pragma once

#include <pthread.h>
#include <sched.h>

// Keeps the calling thread on one CPU; returns its former set of CPUs so it
// can be given back.
inline cpu_set_t PinCurrentThread(int cpu)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    pthread_getaffinity_np(pthread_self(), sizeof before, &before);
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(cpu, &only);
    pthread_setaffinity_np(pthread_self(), sizeof only, &only);
    return before;
}

inline void RestoreCurrentThread(const cpu_set_t &cpus)
{
    pthread_setaffinity_np(pthread_self(), sizeof cpus, &cpus);
}

// Two CPUs this process may use, or -1s when it has only one.
inline void TwoUsableCpus(int &first, int &second)
{
    cpu_set_t mine;
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    first = second = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && second < 0; ++cpu) {
        if (!CPU_ISSET(cpu, &mine))
            continue;
        (first < 0 ? first : second) = cpu;
    }
    if (second < 0)
        first = -1;
}
