#include "LoadGenerator.h"

#include "KernelUdpCounters.h"
#include "Payloads.h"

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    return sa;
}

}  // namespace

LoadGenerator::LoadGenerator(std::uint16_t targetPort, Payloads &payloads)
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      targetPort_(targetPort),
      payloads_(payloads)
{
    if (fd_ < 0)
        throw std::runtime_error("socket");
    // Room for every answer, so drops counted on the server side are the server's.
    int big = 8 << 20;
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big) != 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    sockaddr_in sa = loopback(0);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        throw std::runtime_error("bind");
}

LoadGenerator::~LoadGenerator()
{
    ::close(fd_);
}

std::uint16_t LoadGenerator::localPort() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len);
    return ntohs(sa.sin_port);
}

bool LoadGenerator::send()
{
    std::size_t index = payloads_.Next();
    std::string bytes = payloads_.Bytes(index);
    sockaddr_in to = loopback(targetPort_);
    if (::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
        != static_cast<ssize_t>(bytes.size()))
        return false;
    lastSent_ = static_cast<long long>(index);
    return true;
}

bool LoadGenerator::receive(int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    // With 0 the poll is skipped, and the non-blocking recv below alone tells whether an answer is
    // waiting.
    if (timeoutMs != 0 && ::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buffer[8192];
    return ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0;
}

long long LoadGenerator::Drain(BenchClock::duration quiet)
{
    long long got = 0;
    // Whole milliseconds: a `quiet` under 1 ms becomes 0 and takes only what has already arrived.
    auto ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count());
    while (receive(ms))
        ++got;
    return got;
}

Samples LoadGenerator::RoundTrips(int count)
{
    Samples rtt;
    for (int i = 0; i < count; ++i) {
        auto start = BenchClock::now();
        if (!send() || !receive(1000))
            continue;  // a lost one is not a round trip
        rtt.Add(MicrosecondsBetween(start, BenchClock::now()));
    }
    return rtt;
}

LoadGenerator::Rate LoadGenerator::InFlight(int window, BenchClock::duration duration)
{
    Rate rate;
    int outstanding = 0;
    const auto start = BenchClock::now();
    const auto end = start + duration;
    while (BenchClock::now() < end) {
        while (outstanding < window && send())
            ++outstanding;
        if (!receive(100)) {
            ++rate.stalls;  // the window's datagrams count as lost
            outstanding = 0;
            continue;
        }
        ++rate.answers;
        --outstanding;
        // Take what else has arrived without waiting, so the window is refilled in one go. With 8
        // outstanding and 3 answers queued, 5 remain and 3 are sent.
        while (receive(0)) {
            ++rate.answers;
            --outstanding;
        }
        if (outstanding < 0)
            outstanding = 0;  // a late answer of a window given up on
    }
    rate.seconds = MicrosecondsBetween(start, BenchClock::now()) / 1e6;
    Drain(std::chrono::milliseconds(300));
    return rate;
}

LoadGenerator::Flood LoadGenerator::Pour(BenchClock::duration duration)
{
    Flood flood;
    const long long dropsBefore = KernelUdpCounters::SocketDrops(localPort());
    std::atomic<bool> pouring = true;
    std::atomic<long long> answers = 0;
    // This thread receives while the calling one sends. Its 20 ms wait bounds how long the join
    // takes once `pouring` is false.
    std::jthread counter([&] {
        while (pouring.load(std::memory_order_relaxed))
            if (receive(20))
                answers.fetch_add(1, std::memory_order_relaxed);
    });

    const auto start = BenchClock::now();
    const auto end = start + duration;
    constexpr long long MaxDatagrams = 20'000'000;
    for (long long tries = 0; tries < MaxDatagrams; ++tries) {
        // The clock is read once in 64 tries, since reading it for each datagram would slow the
        // flood.
        if ((tries & 63) == 0 && BenchClock::now() >= end)
            break;
        if (send())
            ++flood.sent;
        else
            ++flood.sendErrors;
    }
    flood.seconds = MicrosecondsBetween(start, BenchClock::now()) / 1e6;
    pouring = false;
    counter.join();
    flood.answers = answers.load();
    Drain(std::chrono::milliseconds(300));
    flood.clientDrops = KernelUdpCounters::SocketDrops(localPort()) - dropsBefore;
    return flood;
}

LoadGenerator::PacedCount LoadGenerator::Paced(double perSecond, BenchClock::time_point start,
                                               BenchClock::time_point end)
{
    // Wake on time, not up to the default 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const auto period = std::chrono::duration_cast<BenchClock::duration>(
        std::chrono::duration<double>(1.0 / perSecond));
    PacedCount count;
    for (auto next = start; next < end;) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next.time_since_epoch()).count();
        const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        if (send())
            ++count.sent;
        next = std::max(next + period, BenchClock::now());
        count.answers += awaitAnswers(count.sent - count.answers, std::min(next, end));
    }
    count.answers += awaitAnswers(count.sent - count.answers, end + std::chrono::milliseconds(100));
    return count;
}

long long LoadGenerator::awaitAnswers(long long outstanding, BenchClock::time_point until)
{
    long long got = 0;
    char buffer[8192];
    while (got < outstanding) {
        const auto left = until - BenchClock::now();
        if (left <= BenchClock::duration::zero())
            break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
        pollfd p{fd_, POLLIN, 0};
        if (::ppoll(&p, 1, &timeout, nullptr) <= 0)
            continue;  // the time is looked at again
        while (got < outstanding && ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT) >= 0)
            ++got;
    }
    return got;
}
