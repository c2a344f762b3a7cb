#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "IdPlatform.h"

// An IPv4 address and port, in host byte order.
struct IdPeer {
    std::uint32_t address = 0;
    std::uint16_t port = 0;

    std::string AddressText() const;
};

// Turns a port number taken from the user into a real UDP port. Values outside
// 0..65535 are refused rather than wrapped into some other port.
std::uint16_t IdCheckPort(long long port);

// One IPv4 datagram socket, closed when the object goes. Every failing call
// throws; nothing is retried.
class IdUdpSocket {
public:
    IdUdpSocket();
    ~IdUdpSocket();
    IdUdpSocket(const IdUdpSocket &) = delete;
    IdUdpSocket &operator=(const IdUdpSocket &) = delete;

    IdNativeSocket Handle() const { return fd_; }

    // Binds without address or port sharing, so a port that someone else
    // holds makes this fail instead of silently splitting the traffic.
    void Bind(std::uint32_t address, std::uint16_t port);
    void SetBroadcast(bool enabled);
    // From now on a refusal of an earlier datagram by its receiver (ICMP
    // port or host unreachable) fails exactly one later receive, as Windows
    // reports it; sends are not failed by it.
    void ReportRefusals();
    // Throws the oldest refusal waiting on the socket, if any; other queued
    // errors are dropped. Call when a wait reports an error on the socket.
    void ThrowQueuedRefusal();
    IdPeer LocalAddress() const;

    void SendTo(const IdPeer &to, const void *data, std::size_t size);

    // Receives one datagram of at most `capacity` bytes. A larger one is
    // consumed and reported as EIdPacketTooLarge, never cut short.
    std::size_t ReceiveFrom(void *buffer, std::size_t capacity, IdPeer &from);
    // The same without waiting: nothing when no datagram is queued.
    std::optional<std::size_t> TryReceiveFrom(void *buffer, std::size_t capacity, IdPeer &from);

    // Stops further sending and receiving; the descriptor stays valid until
    // the object is destroyed.
    void Shutdown();

private:
    void dropQueuedError();
    // Nothing only when `queuedOnly` and no datagram is queued.
    std::optional<std::size_t> receive(void *buffer, std::size_t capacity, IdPeer &from, bool queuedOnly);

    IdSocketsSession session_;  // first in, last out
    IdNativeSocket fd_;
    bool reportsRefusals_ = false;
};
