#include "ThreadCpu.h"

#include <dirent.h>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::string firstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

pid_t ThreadCpu::CurrentThread()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

ThreadCpu::Snapshot ThreadCpu::Take()
{
    Snapshot threads;
    DIR *dir = ::opendir("/proc/self/task");
    if (!dir)
        return threads;
    while (dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        const std::string schedstat = firstLine(task + "/schedstat");
        if (schedstat.empty())
            continue;  // gone meanwhile
        Thread thread{firstLine(task + "/comm"), std::stoll(schedstat)};
        threads.emplace(static_cast<pid_t>(std::stol(entry->d_name)), std::move(thread));
    }
    ::closedir(dir);
    return threads;
}

ThreadCpu::Snapshot ThreadCpu::Between(const Snapshot &before, const Snapshot &after)
{
    Snapshot used;
    for (const auto &[tid, thread] : after) {
        auto then = before.find(tid);
        if (then != before.end())
            used.emplace(tid, Thread{thread.name, thread.nanoseconds - then->second.nanoseconds});
    }
    return used;
}
