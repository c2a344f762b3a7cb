// What only Linux shows here: name lookups against a hosts file of the
// test's own (in a private mount namespace), ICMP refusals reported
// through IP_RECVERR (Wine reports no refusal on UDP at all), and addresses
// of this host beside loopback (in a private network namespace).
#include "../support/CountingWindow.h"
#include "../support/LoopbackPeer.h"
#include "../support/PrivateNetwork.h"

#include "../../src/core/udp/IdException.h"
#include "../../src/core/udp/IdResolver.h"
#include "../../src/core/udp/IdSocketHandle.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPListenerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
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

// Resolves `names` through the system in a child process whose /etc holds
// only `hosts` and a name service of files alone (no DNS, no localhost
// entry). Nothing when no private mount namespace can be made here.
std::optional<std::vector<std::string>> resolveWithOwnHostsFile(const std::string &hosts,
                                                                const std::vector<std::string> &names)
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
        bool own = ::unshare(CLONE_NEWNS) == 0
                   || (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && writeFile("/proc/self/setgroups", "deny")
                       && writeFile("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1")
                       && writeFile("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"));
        own = own && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
              && ::mount("etc", "/etc", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") == 0
              && writeFile("/etc/hosts", hosts) && writeFile("/etc/nsswitch.conf", "hosts: files\n")
              && writeFile("/etc/host.conf", "multi on\n");
        if (own) {
            for (const auto &name : names) {
                try {
                    report += IdPeer{IdResolveHost(name), 0}.AddressText() + "\n";
                } catch (const EIdHostNotFound &) {
                    report += "not found\n";
                }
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
    std::vector<std::string> lines;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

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
        GTEST_SKIP() << "no private mount namespace here";
    // Names under "invalid." are refused before any lookup, whatever a hosts file says.
    EXPECT_EQ(*resolved, (std::vector<std::string>{"192.168.7.7", "127.0.0.6", "127.0.0.1", "127.0.0.1", "not found",
                                                   "not found", "not found", "not found", "127.0.0.7"}));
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
    EXPECT_EQ(seen, (std::vector<std::pair<const char *, bool>>{
                        {"127.0.0.1", true}, {"192.0.2.1", true}, {"192.0.2.2", true}, {"192.0.2.3", false}, {"10.0.0.1", false}}));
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
    TIdUDPListenerThread listener({&binding}, 8192, [&](IdMemoryStream &, TIdSocketHandle &) { ++delivered; }, nullptr);
    listener.Start();
    std::this_thread::sleep_for(CountingWindow);
    const std::size_t failures = listener.Failures();
    EXPECT_GE(failures, 1u);
    EXPECT_LE(failures, MostAttemptsInTheWindow);
    EXPECT_EQ(delivered, 0);
}
