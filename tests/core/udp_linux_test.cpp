// What only Linux shows here: name lookups against a hosts file and a name
// server of the test's own (in private namespaces), ICMP refusals reported
// through IP_RECVERR (Wine reports no refusal on UDP at all), and addresses
// of this host beside loopback (in a private network namespace).
#include "../support/CountingWindow.h"
#include "../support/LoopbackPeer.h"
#include "../support/PrivateNetwork.h"
#include "../support/Readable.h"

#include "../../src/core/form/HandOffQueue.h"
#include "../../src/core/udp/IdException.h"
#include "../../src/core/udp/IdResolver.h"
#include "../../src/core/udp/IdSocketHandle.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPListenerThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool writeFile(const char *path, const std::string &text)
{
    std::ofstream file(path);
    file << text;
    file.close();
    return !file.fail();
}

// A name server on 127.0.0.1 port 53 that knows no name: it answers every
// question "no such name" at once, and keeps the names it was asked.
class SilentNameServer {
public:
    SilentNameServer() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(53);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0)
            thread_ = std::thread([this] { serve(); });
    }
    ~SilentNameServer()
    {
        Stop();
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentNameServer(const SilentNameServer &) = delete;
    SilentNameServer &operator=(const SilentNameServer &) = delete;

    bool Listening() const { return thread_.joinable(); }
    // Ends the server; the names it was asked, in order.
    const std::vector<std::string> &Stop()
    {
        if (thread_.joinable()) {
            ::shutdown(fd_, SHUT_RDWR);  // wakes the receive, which then returns 0
            thread_.join();
        }
        return asked_;
    }

private:
    void serve()
    {
        unsigned char message[512];
        for (;;) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = ::recvfrom(fd_, message, sizeof message, 0, reinterpret_cast<sockaddr *>(&from),
                                           &length);
            if (got <= 0)
                return;
            // A 12-byte header, then the question: its name as labels, its type and class.
            const auto size = static_cast<std::size_t>(got);
            std::string name;
            std::size_t i = 12;
            while (i < size && message[i] != 0 && i + 1 + message[i] <= size) {
                if (!name.empty())
                    name += '.';
                name.append(reinterpret_cast<const char *>(message) + i + 1, message[i]);
                i += 1 + message[i];
            }
            const std::size_t end = i + 1 + 4;
            if (i >= size || message[i] != 0 || end > size)
                continue;
            asked_.push_back(name);
            message[2] = 0x80 | (message[2] & 0x79);  // an answer, to the same kind of query and wish to recurse
            message[3] = 0x80 | 3;  // recursion offered; no such name
            std::fill(message + 6, message + 12, 0);  // the question alone, no records
            ::sendto(fd_, message, end, 0, reinterpret_cast<sockaddr *>(&from), length);
        }
    }

    int fd_;
    std::vector<std::string> asked_;
    std::thread thread_;
};

struct Resolution {
    std::vector<std::string> results;  // an address, or "not found", per name
    std::vector<std::string> asked;  // the names that reached the name server
};

// Resolves `names` through the system in a child process with a network of
// its own, whose /etc holds only `hosts`, a name service of that file and
// then DNS, and a name server that knows nothing (no localhost entry
// either). Nothing when no private mount and network namespaces can be made
// here.
std::optional<Resolution> resolveWithOwnHostsFile(const std::string &hosts, const std::vector<std::string> &names)
{
    int out[2];
    if (::pipe(out) != 0)
        return std::nullopt;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        std::string report;
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        constexpr int Namespaces = CLONE_NEWNS | CLONE_NEWNET;
        bool own = ::unshare(Namespaces) == 0
                   || (::unshare(CLONE_NEWUSER | Namespaces) == 0 && writeFile("/proc/self/setgroups", "deny")
                       && writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
                       && writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"));
        own = own && private_network_detail::setUp({})
              && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
              && ::mount("etc", "/etc", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0
              && writeFile("/etc/hosts", hosts) && writeFile("/etc/nsswitch.conf", "hosts: files dns\n")
              && writeFile("/etc/host.conf", "multi on\n")
              && writeFile("/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:2 attempts:1\n");
        if (own) {
            SilentNameServer server;
            if (server.Listening()) {
                for (const auto &name : names) {
                    try {
                        report += IdPeer{IdResolveHost(name), 0}.AddressText() + "\n";
                    } catch (const EIdHostNotFound &) {
                        report += "not found\n";
                    }
                }
                report += "--\n";
                for (const auto &name : server.Stop())
                    report += name + "\n";
            }
        }
        if (::write(out[1], report.data(), report.size()) != static_cast<ssize_t>(report.size()))
            ::_exit(1);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char chunk[256];
    for (ssize_t got; child > 0 && (got = ::read(out[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, got);
    ::close(out[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0
        || report.empty())
        return std::nullopt;
    Resolution resolution;
    std::vector<std::string> *into = &resolution.results;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line == "--")
            into = &resolution.asked;
        else
            into->push_back(line);
    }
    return resolution;
}

}  // namespace

TEST(Resolver, NamesTakeTheFirstIPv4AddressInTheHostsFilesOrder)
{
    auto resolved = resolveWithOwnHostsFile("192.168.7.7 order.test\n"
                                            "127.0.0.5   order.test\n"
                                            "2001:db8::6 six.test\n"
                                            "127.0.0.6   six.test\n"
                                            "127.0.0.7   listed.invalid invalid notinvalid\n",
                                            {"order.test", "six.test", "LOCALHOST", "localhost", "missing.test",
                                             "listed.invalid", "listed.INVALID.", "invalid", "notinvalid"});
    if (!resolved)
        GTEST_SKIP() << "no private mount and network namespaces here";
    // Names under "invalid." are refused before any lookup, whatever a hosts file says.
    EXPECT_EQ(resolved->results,
              (std::vector<std::string>{"192.168.7.7", "127.0.0.6", "127.0.0.1", "127.0.0.1", "not found", "not found",
                                        "not found", "not found", "127.0.0.7"}));
}

// The hosts file matches names in any case but never with a trailing dot;
// the name server hears every name the name service is asked for. Between
// them they show a name that reached the name service.
TEST(Resolver, NamesUnderInvalidAreRefusedInAnyCaseWithoutAskingTheNameService)
{
    struct Case {
        const char *name;
        const char *result;
        bool refused;
    } cases[] = {
        {"listed.invalid", "not found", true},
        {"LISTED.INVALID", "not found", true},
        {"listed.Invalid", "not found", true},
        {"Listed.inVALID", "not found", true},
        {"invalid", "not found", true},
        {"INVALID", "not found", true},
        {"Invalid", "not found", true},
        {"x.invalid.", "not found", true},
        {"X.INVALID.", "not found", true},
        {"x.Invalid.", "not found", true},
        {"InValiD.", "not found", true},
        {"a.b.INVALID", "not found", true},
        // Not under it.
        {"notinvalid", "127.0.0.8", false},
        {"NOTINVALID", "127.0.0.8", false},
        {"invalid.test", "127.0.0.9", false},
        {"INVALID.TEST", "127.0.0.9", false},
        {"missing.test", "not found", false},
        {"x.invalidx.", "not found", false},
    };
    std::vector<std::string> names;
    for (const auto &c : cases)
        names.push_back(c.name);
    auto resolved = resolveWithOwnHostsFile("127.0.0.7 listed.invalid invalid x.invalid a.b.invalid\n"
                                            "127.0.0.8 notinvalid\n"
                                            "127.0.0.9 invalid.test\n",
                                            names);
    if (!resolved)
        GTEST_SKIP() << "no private mount and network namespaces here";
    ASSERT_EQ(resolved->results.size(), std::size(cases));
    // The name service passes a name on in the case it was given.
    const std::vector<std::string> &asked = resolved->asked;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolved->results[i], c.result);
        std::string name = c.name;
        if (name.ends_with('.'))
            name.pop_back();
        // Asked as it stands, or with a search domain of the system's after it.
        const bool reached = std::any_of(asked.begin(), asked.end(),
                                         [&](const std::string &a) { return a == name || a.starts_with(name + "."); });
        if (c.refused) {
            EXPECT_FALSE(reached) << "the name service was asked";
        } else if (c.result == std::string("not found")) {
            EXPECT_TRUE(reached) << "the name server heard no lookup of it";
        }
    }
}

TEST(Client, EachRefusalFailsExactlyOneLaterReceiveAndLaterWaitsStillWait)
{
    using Clock = std::chrono::steady_clock;
    auto expectRefused = [](TIdUDPClient &client) {
        try {
            client.ReceiveString(1000);
            ADD_FAILURE() << "the receive did not fail";
        } catch (const EIdSocketError &error) {
            EXPECT_EQ(error.LastError(), ECONNREFUSED);
        }
    };
    LoopbackPeer live;
    TIdUDPClient client;
    client.Host = "127.0.0.1";
    client.Port = live.Port();
    client.Send("first");
    auto first = live.Receive();
    ASSERT_TRUE(first);
    const std::uint16_t localPort = first->fromPort;
    // Nothing listens there once it is gone; the live peer and the client
    // hold their ports, so it cannot be either of them.
    const std::uint16_t deadPort = LoopbackPeer().Port();
    client.Port = deadPort;
    client.Send("refused");
    client.Send("refused too");
    expectRefused(client);
    expectRefused(client);

    // A refusal that arrives before the next send is still the next receive's.
    client.Send("refused once more");
    pollfd refusal{client.Socket().Handle(), POLLIN, 0};
    ASSERT_EQ(::poll(&refusal, 1, 5000), 1);
    ASSERT_EQ(refusal.revents, POLLERR);
    client.Port = live.Port();
    client.Send("alive");
    auto sent = live.Receive();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->fromPort, localPort);
    live.SendTo(localPort, "back");
    expectRefused(client);
    EXPECT_EQ(client.ReceiveString(1000), "back");

    const auto start = Clock::now();
    EXPECT_EQ(client.ReceiveString(50), "");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50)) << "the wait returned at once";
}

TEST(Socket, EveryAddressOfThisHostIsItsOwnAndNoOther)
{
    std::vector<std::pair<const char *, bool>> seen;
    const std::string why = inPrivateNetwork({"192.0.2.1", "192.0.2.2"}, [&] {
        for (const char *ip : {"127.0.0.1", "192.0.2.1", "192.0.2.2", "192.0.2.3", "10.0.0.1"}) {
            in_addr address{};
            ::inet_pton(AF_INET, ip, &address);
            seen.emplace_back(ip, IdIsOwnAddress(ntohl(address.s_addr), 9));
        }
    });
    if (!why.empty())
        GTEST_SKIP() << why;
    EXPECT_EQ(
        seen,
        (std::vector<std::pair<const char *, bool>>{
            {"127.0.0.1", true}, {"192.0.2.1", true}, {"192.0.2.2", true}, {"192.0.2.3", false}, {"10.0.0.1", false}}));
}

// A server's socket holds far more than the system's default while the
// window thread is held up: here some 100 ms of a 10,000/s stream, which
// the default (about 250 datagrams of this size) would have dropped most of.
// Only where the system lets a socket have that much (net.core.rmem_max).
TEST(Server, ItsSocketHoldsTheDatagramsOfAWindowThreadHeldUpForSeveralFrames)
{
    long most = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> most;
    if (most < TIdSocketHandle::ReceiveBufferBytes)
        GTEST_SKIP() << "net.core.rmem_max is " << most;
    TIdSocketHandle binding;
    binding.IP = "127.0.0.1";
    binding.AllocateAndBind(false);
    HandOffQueue queue;
    std::size_t delivered = 0;  // on this thread, which services the queue
    TIdUDPListenerThread listener{
        {&binding}, 8192, [&](IdMemoryStream &, TIdSocketHandle &) { ++delivered; }, &queue, IdPoll};
    listener.Start();
    LoopbackPeer peer;
    const std::uint16_t port = binding.Socket().LocalAddress().port;
    peer.SendTo(port, "held");
    ASSERT_TRUE(readable(queue.Handle(), 5000));
    // The listener now waits for the window thread, which takes its time.
    constexpr std::size_t Burst = 1000;
    for (std::size_t i = 0; i < Burst; ++i)
        peer.SendTo(port, std::string(64, 'x'));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (delivered < Burst + 1 && std::chrono::steady_clock::now() < until)
        if (readable(queue.Handle(), 100))
            queue.RunPending();
    EXPECT_EQ(delivered, Burst + 1);
    listener.Stop();
    listener.WaitFor();
}

TEST(Listener, ASocketWhoseReceiveKeepsFailingIsTriedAgainAfterAPauseAndNotAtOnce)
{
    TIdSocketHandle binding;
    binding.IP = "127.0.0.1";
    binding.AllocateAndBind(false);
    // The binding's descriptor now names something that is always readable
    // and is no socket: every receive fails (ENOTSOCK).
    const int zero = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(zero, 0);
    ASSERT_EQ(::dup2(zero, binding.Socket().Handle()), binding.Socket().Handle());
    ::close(zero);
    std::atomic<int> delivered = 0;
    TIdUDPListenerThread listener(
        {&binding}, 8192, [&](IdMemoryStream &, TIdSocketHandle &) { ++delivered; }, nullptr);
    listener.Start();
    std::this_thread::sleep_for(CountingWindow);
    const std::size_t failures = listener.Failures();
    EXPECT_GE(failures, 1u);
    EXPECT_LE(failures, MostAttemptsInTheWindow);
    EXPECT_EQ(delivered, 0);
}

namespace {

std::vector<int> cpusOf(pid_t tid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(tid, sizeof set, &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

void setCpus(pid_t tid, const std::vector<int> &cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    ASSERT_EQ(::sched_setaffinity(tid, sizeof set, &set), 0);
}

std::vector<pid_t> taskIds()
{
    std::vector<pid_t> ids;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.push_back(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The process's CPUs (its main thread's, the one running the test) as the
// test set them, given back at the end with the following switch, which is
// on meanwhile.
class ProcessCpus {
public:
    ProcessCpus() : before_(cpusOf(0)) { TIdUDPListenerThread::SetFollowing(true); }
    ~ProcessCpus()
    {
        setCpus(0, before_);
        TIdUDPListenerThread::SetFollowing(IdPlaceListenerByDefault);
    }
    const std::vector<int> &Before() const { return before_; }

private:
    std::vector<int> before_;
};

// A listener whose hand-offs run on a window thread of the test's, which
// keeps to the CPU the test names (or, alternating, to each of two in turn,
// one batch on each), as the scheduler might place a free window thread.
class PlacedListener {
public:
    PlacedListener()
    {
        binding_.IP = "127.0.0.1";
        binding_.AllocateAndBind(false);
        window_ = std::jthread([this](std::stop_token stop) { runWindow(stop); });
        const std::vector<pid_t> before = taskIds();
        listener_.emplace(
            std::vector<TIdSocketHandle *>{&binding_}, 8192,
            [this](IdMemoryStream &, TIdSocketHandle &) {
                std::lock_guard lock(mutex_);
                ++handled_;
                handledOn_ = IdCurrentCpu();
                changed_.notify_all();
            },
            &queue_);
        listener_->Start();
        for (pid_t tid : taskIds())
            if (!std::binary_search(before.begin(), before.end(), tid))
                listenerTid_ = tid;
    }
    ~PlacedListener()
    {
        // The listener goes before the window thread and the queue it hands to.
        listener_.reset();
        window_.request_stop();
    }

    void KeepWindowOn(int cpu) { windowCpu_ = cpu; }
    void AlternateWindowBetween(int a, int b)
    {
        alternate_ = b;
        windowCpu_ = a;
    }
    pid_t ListenerTid() const { return listenerTid_; }
    TIdUDPListenerThread &Listener() { return *listener_; }

    // Sends one datagram and waits until the window thread has handled it;
    // the CPU it was handled on, or -1 when it never was.
    int Deliver()
    {
        std::unique_lock lock(mutex_);
        const long long before = handled_;
        peer_.SendTo(binding_.Socket().LocalAddress().port, "abc");
        if (!changed_.wait_for(lock, std::chrono::seconds(5), [&] { return handled_ > before; }))
            return -1;
        return handledOn_;
    }

private:
    void runWindow(std::stop_token stop)
    {
        int on = -1;
        while (!stop.stop_requested()) {
            if (!readable(queue_.Handle(), 20))
                continue;
            if (int want = windowCpu_.load(); want >= 0 && want != on) {
                setCpus(0, {want});
                on = want;
            }
            queue_.RunPending();
            if (int other = alternate_.load(); other >= 0) {
                alternate_ = on;
                windowCpu_ = other;
            }
        }
    }

    TIdSocketHandle binding_;
    LoopbackPeer peer_;
    HandOffQueue queue_;
    std::mutex mutex_;
    std::condition_variable changed_;
    long long handled_ = 0;
    int handledOn_ = -1;
    std::atomic<int> windowCpu_ = -1;
    std::atomic<int> alternate_ = -1;
    std::jthread window_;
    pid_t listenerTid_ = 0;
    std::optional<TIdUDPListenerThread> listener_;
};

// Two CPUs this test may use, or a reason to skip.
bool twoCpus(int &a, int &b)
{
    const std::vector<int> mine = cpusOf(0);
    if (mine.size() < 2)
        return false;
    a = mine[0];
    b = mine[1];
    return true;
}

// Delivers datagrams, one batch each, until `done` holds; false after 20.
template <typename Condition>
bool deliverUntil(PlacedListener &placed, Condition done)
{
    for (int i = 0; i < 20; ++i) {
        if (placed.Deliver() < 0)
            return false;
        if (done())
            return true;
    }
    return false;
}

}  // namespace

TEST(ListenerPlacement, KeepsToTheWindowThreadsCpuAndFollowsItWhenItMoves)
{
    int a, b;
    if (!twoCpus(a, b))
        GTEST_SKIP() << "needs two CPUs";
    ProcessCpus restore;
    PlacedListener placed;
    placed.KeepWindowOn(a);
    ASSERT_EQ(placed.Deliver(), a);
    EXPECT_TRUE(deliverUntil(placed, [&] { return placed.Listener().PlacedOn() == a; }));
    EXPECT_EQ(cpusOf(placed.ListenerTid()), std::vector<int>{a});

    placed.KeepWindowOn(b);
    EXPECT_TRUE(deliverUntil(placed, [&] { return placed.Listener().PlacedOn() == b; }));
    EXPECT_EQ(cpusOf(placed.ListenerTid()), std::vector<int>{b});

    // Switched off, it is free again on every CPU the process may use.
    TIdUDPListenerThread::SetFollowing(false);
    EXPECT_TRUE(deliverUntil(placed, [&] { return placed.Listener().PlacedOn() == -1; }));
    EXPECT_EQ(cpusOf(placed.ListenerTid()), restore.Before());
}

TEST(ListenerPlacement, NeverKeepsToACpuTheProcessMayNotUse)
{
    int a, b;
    if (!twoCpus(a, b))
        GTEST_SKIP() << "needs two CPUs";
    ProcessCpus restore;
    // The process may use b only; its window thread runs on a all the same.
    setCpus(0, {b});
    PlacedListener placed;
    placed.KeepWindowOn(a);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(placed.Deliver(), a);
    EXPECT_EQ(placed.Listener().PlacedOn(), -1);
    EXPECT_EQ(placed.Listener().Moves(), 0u);
    EXPECT_EQ(cpusOf(placed.ListenerTid()), std::vector<int>{b});
}

TEST(ListenerPlacement, ATasksetOfTheWholeProcessIsKeptToAndFreedWithin)
{
    int a, b;
    if (!twoCpus(a, b))
        GTEST_SKIP() << "needs two CPUs";
    ProcessCpus restore;
    setCpus(0, {a, b});
    PlacedListener placed;
    placed.KeepWindowOn(a);
    ASSERT_TRUE(deliverUntil(placed, [&] { return placed.Listener().PlacedOn() == a; }));
    // As `taskset -a -p` moves every thread of the running program to b.
    setCpus(0, {b});
    setCpus(placed.ListenerTid(), {b});
    placed.KeepWindowOn(b);
    EXPECT_TRUE(deliverUntil(placed, [&] {
        EXPECT_EQ(cpusOf(placed.ListenerTid()), std::vector<int>{b});
        return placed.Listener().PlacedOn() == b;
    }));
    // Free again means free on what the user left the process, not on all CPUs.
    TIdUDPListenerThread::SetFollowing(false);
    EXPECT_TRUE(deliverUntil(placed, [&] { return placed.Listener().PlacedOn() == -1; }));
    EXPECT_EQ(cpusOf(placed.ListenerTid()), std::vector<int>{b});
}

TEST(ListenerPlacement, AWindowThreadWokenElsewhereEachTimeCostsAFewMovesNotOneABatch)
{
    int a, b;
    if (!twoCpus(a, b))
        GTEST_SKIP() << "needs two CPUs";
    ProcessCpus restore;
    PlacedListener placed;
    placed.AlternateWindowBetween(a, b);
    constexpr int Batches = 64;
    for (int i = 0; i < Batches; ++i)
        ASSERT_GE(placed.Deliver(), 0);
    // Letting go and waiting twice as long each time: about log2(64) tries.
    EXPECT_GE(placed.Listener().Moves(), 1u);
    EXPECT_LE(placed.Listener().Moves(), 8u);
}
