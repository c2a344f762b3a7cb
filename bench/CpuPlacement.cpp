/*
 * Splits the CPUs this process may use between senders and servers and moves threads accordingly.
 * Usable builds the placements from the current affinity mask, and Missing explains an absent one.
 * Apply then walks a snapshot of this process's threads, while ApplyToProcess does the same for
 * another process. Masks are changed thread by thread, since on Linux sched_setaffinity affects
 * only the thread it is given.
 */
#include "CpuPlacement.h"

#include "ThreadCpu.h"

namespace {

cpu_set_t usableCpus()
{
    cpu_set_t mine;
    // Cleared first, so a failed query leaves an empty set and not stack garbage.
    CPU_ZERO(&mine);
    sched_getaffinity(0, sizeof mine, &mine);
    return mine;
}

int lastCpu(const cpu_set_t &cpus)
{
    for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
        if (CPU_ISSET(cpu, &cpus))
            return cpu;
    // Reached only with an empty set. Usable asks only when there are at least two CPUs, so
    // CPU_SET never gets -1.
    return -1;
}

// "0-13", "14", "0,2-3"
std::string cpuList(const cpu_set_t &cpus)
{
    std::string text;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &cpus))
            continue;
        int last = cpu;
        while (last + 1 < CPU_SETSIZE && CPU_ISSET(last + 1, &cpus))
            ++last;
        text += (text.empty() ? "" : ",") + std::to_string(cpu) + (last > cpu ? "-" + std::to_string(last) : "");
        // Jumps to the end of the run just written. For CPUs 0, 2 and 3 the passes write "0" and
        // then ",2-3", and the loop goes on at 4.
        cpu = last;
    }
    return text;
}

std::string cpus(const cpu_set_t &set)
{
    return (CPU_COUNT(&set) == 1 ? "CPU " : "CPUs ") + cpuList(set);
}

void setThreadCpus(pid_t tid, const cpu_set_t &cpus)
{
    // A thread that has ended meanwhile needs no place.
    sched_setaffinity(tid, sizeof cpus, &cpus);
}

// As taskset gives a process its CPUs: a thread already within them, where
// the program placed it itself, stays where it is.
void restrictThread(pid_t tid, const cpu_set_t &cpus)
{
    cpu_set_t now, outside;
    CPU_ZERO(&now);
    if (sched_getaffinity(tid, sizeof now, &now) == 0) {
        // The union equals cpus only if the thread's mask adds nothing to it. With cpus 0-2, a
        // thread on CPU 1 is left alone, while one on 2-3 gives 0-3 and is moved. If the mask
        // can't be read, the thread is moved too.
        CPU_OR(&outside, &now, &cpus);
        if (CPU_EQUAL(&outside, &cpus))
            return;
    }
    setThreadCpus(tid, cpus);
}

}  // namespace

CpuPlacement::CpuPlacement(bool apart, const cpu_set_t &senders, const cpu_set_t &servers)
    : apart_(apart),
      senders_(senders),
      servers_(servers)
{
}

std::vector<CpuPlacement> CpuPlacement::Usable()
{
    const cpu_set_t all = usableCpus();
    std::vector<CpuPlacement> placements;
    if (CPU_COUNT(&all) >= 2) {
        cpu_set_t senders, servers = all;
        CPU_ZERO(&senders);
        // The highest CPU goes to the senders: of 0-3, they get 3 and the servers 0-2.
        const int senderCpu = lastCpu(all);
        CPU_SET(senderCpu, &senders);
        CPU_CLR(senderCpu, &servers);
        placements.push_back(CpuPlacement(true, senders, servers));
    }
    // Added unconditionally, so the list is never empty and BenchDriver::cpu can call back() on
    // it.
    placements.push_back(CpuPlacement(false, all, all));
    return placements;
}

std::string CpuPlacement::Missing()
{
    const cpu_set_t all = usableCpus();
    if (CPU_COUNT(&all) < 2)
        return "placement apart: not possible with the 1 CPU this run may use; only the shared rows follow";
    return "";
}

std::string CpuPlacement::Describe() const
{
    if (!apart_)
        return std::string("placement shared: senders and servers free on ") + cpus(servers_);
    std::string text = "placement apart: senders on " + cpus(senders_) + ", servers on " + cpus(servers_);
    if (CPU_COUNT(&servers_) == 1)
        text += " (all a 2-CPU run can have: each server's threads share that one)";
    return text;
}

void CpuPlacement::Apply(const std::set<pid_t> &untouched, bool freeWithin) const
{
    const pid_t self = ThreadCpu::CurrentThread();
    for (const auto &[tid, thread] : ThreadCpu::Take())
        if (tid != self && untouched.count(tid) == 0)
            (freeWithin ? setThreadCpus : restrictThread)(tid, servers_);
    // The caller goes to the senders' CPUs even if it is listed in untouched.
    setThreadCpus(self, senders_);
}

void CpuPlacement::ApplyToProcess(pid_t process) const
{
    for (const auto &[tid, thread] : ThreadCpu::Take(process))
        setThreadCpus(tid, servers_);
}
