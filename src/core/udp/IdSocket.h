#pragma once

#include <cstddef>
#include <cstdint>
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

// Whether `address` is one of this host's own, asked of the system each
// time: it is when the system would send a datagram to it from it (a local
// address is always its own best source). Binding a socket to it would be
// the usual test, but Wine binds whatever address it is given. No for the
// loopback addresses beyond 127.0.0.1, which Linux reaches from 127.0.0.1,
// so callers take all of 127.0.0.0/8 as their own. Yes when the system
// cannot be asked at all.
bool IdIsOwnAddress(std::uint32_t address, std::uint16_t port);

// One IPv4 datagram socket, closed when the object goes. Every failing call
// throws; nothing is retried, but for a send from a given address, which
// falls back on the system's choice.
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
    // Asks for room for `bytes` of datagrams waiting to be received; false
    // where the system refuses. The system may give less (Linux: up to
    // net.core.rmem_max) or count its own overhead in (Linux doubles it).
    bool SetReceiveBuffer(int bytes);
    // From now on a refusal of an earlier datagram by its receiver (ICMP
    // port or host unreachable) fails exactly one later receive, as Windows
    // reports it; sends are not failed by it.
    void ReportRefusals();
    // Throws the oldest refusal waiting on the socket, if any; other queued
    // errors are dropped. Call when a wait reports an error on the socket.
    void ThrowQueuedRefusal();
    // From now on ReceiveQueued tells each datagram's local address, where
    // the system can; false where it cannot, and the socket works on without.
    bool ReportDestinations();
    IdPeer LocalAddress() const;

    // Sends from the local address `from` (0: the one the system picks). Where
    // the system refuses to send from it, the datagram leaves from the one it
    // picks.
    void SendTo(const IdPeer &to, const void *data, std::size_t size, std::uint32_t from = 0);

    // Receives one datagram of at most `capacity` bytes. A larger one is
    // consumed and reported as EIdPacketTooLarge, never cut short.
    std::size_t ReceiveFrom(void *buffer, std::size_t capacity, IdPeer &from);
    // Takes the datagrams already queued, at most `count`, into the slots
    // without waiting, and returns how many it filled: 0 when none was
    // queued. A slot whose length is above its capacity holds a datagram
    // that did not fit and was dropped. Throws EIdSocketError when the
    // system fails the receive.
    std::size_t ReceiveQueued(IdDatagramSlot *slots, std::size_t count);

    // Stops further sending and receiving; the descriptor stays valid until
    // the object is destroyed.
    void Shutdown();

private:
    void dropQueuedError();

    IdSocketsSession session_;  // first in, last out
    IdNativeSocket fd_;
    bool reportsRefusals_ = false;
};
