#pragma once

#include <sched.h>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

// Where the paced CPU rows run. Apart: the senders on one CPU and the servers
// they load on the others, as a device or another program on the network
// would be; the bare loop then cannot get cheap by sharing the sender's CPU.
// Shared: every thread free on every CPU the benchmark may use.
class CpuPlacement {
public:
    // Apart where there are two CPUs or more, then shared.
    static std::vector<CpuPlacement> Usable();
    // What Usable could not give, for the report ("" when nothing is missing).
    static std::string Missing();

    bool Apart() const { return apart_; }
    const char *Name() const { return apart_ ? "apart" : "shared"; }
    // Which CPUs each side has, for the report.
    std::string Describe() const;

    // The calling thread (and the threads it starts from here on) to the
    // senders' CPUs, every other thread of this process but `untouched` to
    // the servers', as taskset restricts a process: a thread that the
    // program has already placed within them itself keeps its place. With
    // `freeWithin` every such thread is free on all the servers' CPUs.
    void Apply(const std::set<pid_t> &untouched, bool freeWithin = false) const;
    // Every thread of another process to the servers' CPUs.
    void ApplyToProcess(pid_t process) const;
    const cpu_set_t &Servers() const { return servers_; }

private:
    CpuPlacement(bool apart, const cpu_set_t &senders, const cpu_set_t &servers);

    bool apart_;
    cpu_set_t senders_;
    cpu_set_t servers_;
};
