#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>

// The yardstick: a bare blocking recvfrom/sendto loop on 127.0.0.1 in its own
// thread, answering every datagram of 3 bytes or more with a fixed text.
class ReferenceServer {
public:
    // With `cpu` >= 0 its thread stays on that CPU.
    explicit ReferenceServer(std::string answer, int cpu = -1);
    ~ReferenceServer();
    ReferenceServer(const ReferenceServer &) = delete;
    ReferenceServer &operator=(const ReferenceServer &) = delete;

    std::uint16_t Port() const { return port_; }
    // The loop thread's id, for counting its CPU time.
    pid_t ThreadId() const { return threadId_.load(); }

private:
    void Run(std::stop_token stop);

    int fd_;
    std::uint16_t port_ = 0;
    std::string answer_;
    int cpu_;
    std::atomic<pid_t> threadId_{0};
    std::jthread thread_;
};
