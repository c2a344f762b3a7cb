#pragma once

// Linux only: a network namespace of a test's own, and datagrams forged as a
// hostile peer forges them.

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/ip.h>
#include <netinet/udp.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace private_network_detail {

inline bool setAddress(int s, unsigned long request, const char *name, const char *ip)
{
    ifreq entry{};
    std::snprintf(entry.ifr_name, sizeof entry.ifr_name, "%s", name);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ip, &sa.sin_addr) != 1)
        return false;
    std::memcpy(&entry.ifr_addr, &sa, sizeof sa);
    return ::ioctl(s, request, &entry) == 0;
}

// Loopback up, and each of `extra` on it as an address of its own (/32).
inline bool setUp(const std::vector<const char *> &extra)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    ifreq lo{};
    std::snprintf(lo.ifr_name, sizeof lo.ifr_name, "lo");
    bool done = ::ioctl(s, SIOCGIFFLAGS, &lo) == 0;
    lo.ifr_flags |= IFF_UP;
    done = done && ::ioctl(s, SIOCSIFFLAGS, &lo) == 0;
    for (std::size_t i = 0; done && i < extra.size(); ++i) {
        const std::string label = "lo:" + std::to_string(i + 1);
        done = setAddress(s, SIOCSIFADDR, label.c_str(), extra[i])
               && setAddress(s, SIOCSIFNETMASK, label.c_str(), "255.255.255.255");
    }
    ::close(s);
    return done;
}

}  // namespace private_network_detail

// Runs `body` on a thread of its own in a network namespace of its own, with
// only loopback, up, and `extra` addresses on it beside 127.0.0.0/8. Every
// socket made on that thread lives there, whichever thread uses it later.
// Returns why it could not, or nothing once `body` has run.
inline std::string inPrivateNetwork(const std::vector<const char *> &extra, const std::function<void()> &body)
{
    std::string why;
    std::thread([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            why = std::string("no network namespace of its own (needs root): ") + std::strerror(errno);
            return;
        }
        if (!private_network_detail::setUp(extra)) {
            why = std::string("cannot set up loopback in the private namespace: ") + std::strerror(errno);
            return;
        }
        body();
    }).join();
    return why;
}

// Sends UDP datagrams with any source address and port: a raw socket that
// writes its own IP header.
class ForgedUdp {
public:
    ForgedUdp() : fd_(::socket(AF_INET, SOCK_RAW, IPPROTO_RAW)), error_(fd_ < 0 ? errno : 0) {}
    ~ForgedUdp()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ForgedUdp(const ForgedUdp &) = delete;
    ForgedUdp &operator=(const ForgedUdp &) = delete;

    // Empty, or why there is no raw socket.
    std::string Unusable() const
    {
        return fd_ >= 0 ? std::string() : std::string("no raw socket (needs CAP_NET_RAW): ") + std::strerror(error_);
    }

    bool Send(const char *fromIp, std::uint16_t fromPort, const char *toIp, std::uint16_t toPort,
              const std::string &payload) const
    {
        std::vector<unsigned char> packet(sizeof(iphdr) + sizeof(udphdr) + payload.size());
        iphdr ip{};
        ip.version = 4;
        ip.ihl = sizeof ip / 4;
        ip.ttl = 64;
        ip.protocol = IPPROTO_UDP;
        ip.tot_len = htons(static_cast<std::uint16_t>(packet.size()));
        udphdr udp{};
        udp.source = htons(fromPort);
        udp.dest = htons(toPort);
        udp.len = htons(static_cast<std::uint16_t>(sizeof udp + payload.size()));
        udp.check = 0;  // none, which IPv4 allows; the kernel fills in the IP header's
        sockaddr_in to{};
        to.sin_family = AF_INET;
        if (::inet_pton(AF_INET, fromIp, &ip.saddr) != 1 || ::inet_pton(AF_INET, toIp, &ip.daddr) != 1)
            return false;
        to.sin_addr.s_addr = ip.daddr;
        std::memcpy(packet.data(), &ip, sizeof ip);
        std::memcpy(packet.data() + sizeof ip, &udp, sizeof udp);
        std::memcpy(packet.data() + sizeof ip + sizeof udp, payload.data(), payload.size());
        return ::sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to)
               == static_cast<ssize_t>(packet.size());
    }

private:
    int fd_;
    int error_;
};
