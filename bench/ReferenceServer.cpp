/*
 * Answers UDP datagrams on loopback from one thread that blocks in recvfrom. The constructor binds
 * the socket before it starts that thread, and the destructor closes it only after the join, so
 * the loop always has an open descriptor.
 */
#include "ReferenceServer.h"

#include "CpuPin.h"
#include "ThreadCpu.h"

#include <arpa/inet.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

ReferenceServer::ReferenceServer(std::string answer, int cpu)
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      answer_(std::move(answer)),
      cpu_(cpu)
{
    if (fd_ < 0)
        throw std::runtime_error("socket");
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0
        || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        throw std::runtime_error("bind");
    // The bind asked for port 0, so the kernel chose a free one and getsockname tells which.
    port_ = ntohs(sa.sin_port);
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
    // Blocks until the loop has stored its id, so ThreadId() is never 0 for a caller.
    threadId_.wait(0);
}

ReferenceServer::~ReferenceServer()
{
    thread_.request_stop();
    // Wakes the blocked recvfrom, which then returns 0 for good.
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
}

void ReferenceServer::Run(std::stop_token stop)
{
    threadId_ = ThreadCpu::CurrentThread();
    threadId_.notify_all();
    if (cpu_ >= 0)
        PinCurrentThread(cpu_);
    char buffer[8192];
    while (!stop.stop_requested()) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
        // Also catches -1 on an error.
        if (got < 3)
            continue;
        ::sendto(fd_, answer_.data(), answer_.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
    }
}
