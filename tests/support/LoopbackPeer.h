#pragma once

#include "../../src/core/udp/IdPlatformSockets.h"
#include "Readable.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

// A bare UDP socket on a loopback address (any of 127.0.0.0/8 works on
// Linux) playing the other side of an exchange.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::uint16_t port = 0, const char *ip = "127.0.0.1") : fd_(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        if (fd_ == IdNoSocket)
            throw std::runtime_error("socket");
        sockaddr_in sa = address(port, ip);
        if (::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
            IdCloseSocket(fd_);
            throw std::runtime_error("bind");
        }
    }
    ~LoopbackPeer() { IdCloseSocket(fd_); }
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    std::uint16_t Port() const
    {
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len);
        return ntohs(sa.sin_port);
    }

    void SendTo(std::uint16_t port, const std::string &bytes, const char *ip = "127.0.0.1") const
    {
        sockaddr_in sa = address(port, ip);
        if (::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa)
            != static_cast<long long>(bytes.size()))
            throw std::runtime_error("sendto");
    }

    // From now on takes datagrams from that address and port only, as a
    // connected socket does.
    void Connect(std::uint16_t port, const char *ip)
    {
        sockaddr_in sa = address(port, ip);
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
            throw std::runtime_error("connect");
    }

    // To the address connected to.
    void Send(const std::string &bytes) const
    {
        if (::send(fd_, bytes.data(), bytes.size(), 0) != static_cast<long long>(bytes.size()))
            throw std::runtime_error("send");
    }

    struct Datagram {
        std::string bytes;
        std::uint16_t fromPort;
        std::uint32_t fromAddress;  // host byte order
    };

    // Whether a datagram is waiting, within `timeoutMs`; takes none.
    bool Waiting(int timeoutMs = 0) const { return readable(fd_, timeoutMs); }

    // The next datagram, or nothing after `timeoutMs`.
    std::optional<Datagram> Receive(int timeoutMs = 5000) const
    {
        if (!readable(fd_, timeoutMs))
            return std::nullopt;
        // On the stack: a fresh 64 KiB block for every datagram costs the
        // sanitizer builds dearly in long runs.
        char buffer[65536];
        sockaddr_in sa{};
        socklen_t len = sizeof sa;
        long long got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&sa), &len);
        if (got < 0)
            return std::nullopt;
        return Datagram{std::string(buffer, got), ntohs(sa.sin_port), ntohl(sa.sin_addr.s_addr)};
    }

private:
    static sockaddr_in address(std::uint16_t port, const char *ip)
    {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        if (::inet_pton(AF_INET, ip, &sa.sin_addr) != 1)
            throw std::runtime_error("not an address");
        sa.sin_port = htons(port);
        return sa;
    }

    IdSocketsSession session_;
    IdNativeSocket fd_;
};
