/*
 * Reads per-thread and whole-process CPU figures from /proc. The counters only grow from a
 * thread's start, so a caller takes one snapshot before and one after the work and lets Between
 * subtract them by thread id. The files are read one after another while the threads run, so a
 * snapshot is not a single instant.
 */
#include "ThreadCpu.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string firstLine(const std::string &path)
{
    // A file that cannot be opened leaves the line empty, which callers take as nothing to read.
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The two switch counters of /proc/.../status.
void readSwitches(const std::string &path, ThreadCpu::Thread &thread)
{
    std::ifstream in(path);
    long long voluntary = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long long value = 0;
        // Lines whose value is not a number leave 0 here, which does no harm as only the two
        // counters are used.
        fields >> key >> value;
        if (key == "voluntary_ctxt_switches:")
            voluntary = value;
        else if (key == "nonvoluntary_ctxt_switches:")
            thread.involuntary = value;
    }
    thread.switches = voluntary + thread.involuntary;
}

// se.nr_migrations of /proc/.../sched, which kernels with scheduler
// debugging have.
long long readMigrations(const std::string &path)
{
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 tests for a prefix without searching the rest of the line.
        if (line.rfind("se.nr_migrations", 0) != 0)
            continue;
        const auto colon = line.find(':');
        return colon == std::string::npos ? 0 : std::stoll(line.substr(colon + 1));
    }
    return 0;
}

std::string processFolder(pid_t process)
{
    return process == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(process);
}

}  // namespace

pid_t ThreadCpu::CurrentThread()
{
    // The kernel's thread id, the same number that names the folder under task, so it can look up
    // a Snapshot entry.
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

ThreadCpu::Snapshot ThreadCpu::Take(pid_t process)
{
    Snapshot threads;
    const std::string tasks = processFolder(process) + "/task";
    DIR *dir = ::opendir(tasks.c_str());
    if (!dir)
        return threads;
    while (dirent *entry = ::readdir(dir)) {
        // Skips the "." and ".." entries, which std::stol could not convert.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string task = tasks + "/" + entry->d_name;
        const std::string schedstat = firstLine(task + "/schedstat");
        if (schedstat.empty())
            continue;  // gone meanwhile
        // stoll stops at the first space, so only the first figure of schedstat, the time on the
        // CPU, is taken.
        Thread thread{firstLine(task + "/comm"), std::stoll(schedstat)};
        readSwitches(task + "/status", thread);
        thread.migrations = readMigrations(task + "/sched");
        threads.emplace(static_cast<pid_t>(std::stol(entry->d_name)), std::move(thread));
    }
    ::closedir(dir);
    return threads;
}

ThreadCpu::Snapshot ThreadCpu::Between(const Snapshot &before, const Snapshot &after, bool countNew)
{
    Snapshot used;
    for (const auto &[tid, thread] : after) {
        auto then = before.find(tid);
        if (then == before.end()) {
            // Its whole count since it started is its use, as it had none at the first snapshot.
            if (countNew)
                used.emplace(tid, thread);
            continue;
        }
        used.emplace(tid, Thread{thread.name, thread.nanoseconds - then->second.nanoseconds,
                                 thread.switches - then->second.switches, thread.involuntary - then->second.involuntary,
                                 thread.migrations - then->second.migrations});
    }
    return used;
}

std::set<pid_t> ThreadCpu::NewSince(const Snapshot &before)
{
    std::set<pid_t> added;
    for (const auto &[tid, thread] : Take())
        if (before.count(tid) == 0)
            added.insert(tid);
    return added;
}

long long ThreadCpu::ProcessNanoseconds(pid_t process)
{
    // The fields after the name, which is in parentheses and may hold spaces:
    // utime and stime are the 12th and 13th of them.
    const std::string stat = firstLine(processFolder(process) + "/stat");
    // The last parenthesis, since the name may itself contain one.
    const auto close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long long user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 12)
            user = std::stoll(field);
        else if (i == 13)
            system = std::stoll(field);
    }
    // Ticks to nanoseconds: at 100 ticks a second one tick is 10,000,000 ns, so 250 ticks give 2.5
    // s.
    return (user + system) * (1'000'000'000LL / ::sysconf(_SC_CLK_TCK));
}
