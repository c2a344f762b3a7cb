#pragma once

#include <vector>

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
