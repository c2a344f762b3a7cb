#pragma once

#include "IdSocket.h"

#include <cstdint>
#include <memory>
#include <string>

// One server binding: a local address and port, its socket once opened, and
// the datagram being handled: who sent it, and the local address it was
// sent to.
class TIdSocketHandle {
public:
    // What the socket may hold while the window thread is busy elsewhere
    // (drawing a frame, a timer, the Wine server serving others): at 10,000
    // datagrams/s a 60 Hz frame brings about 170, and Linux counts some
    // 1 KB of its own bookkeeping for each short one, so the default 208 KB
    // is about one frame. This is room for about six, 100 ms. It costs
    // nothing while the socket is kept empty.
    static constexpr int ReceiveBufferBytes = 1 << 20;

    std::string IP;  // empty: all local IPv4 addresses
    int Port = 0;

    std::string PeerIP() const { return peer_.AddressText(); }
    int PeerPort() const { return peer_.port; }
    // `destination` 0: the system did not tell it.
    void SetPeer(const IdPeer &peer, std::uint32_t destination = 0)
    {
        peer_ = peer;
        destination_ = destination;
    }

    // Whether the peer is this host at the bound port: one of the binding's
    // own datagrams come back (the binding holds the port), or one forged
    // to look like it. Answering it would answer the answer, for ever. Costs
    // nothing for a peer at any other port.
    bool PeerIsSelf() const;

    IdUdpSocket &Socket() { return *socket_; }

    void AllocateAndBind(bool broadcast);
    void CloseSocket();

    // Sends from this binding's socket, so the datagram's source is the bound
    // port. An answer to the peer leaves from the address the peer's
    // datagram was sent to: a sender that only listens to the address it
    // wrote to (a connected socket) hears it, on a host of many addresses too.
    void SendTo(const std::string &ip, int port, const void *data, std::size_t size);
    // SendTo the peer, without writing its address out as text and reading it back.
    void SendToPeer(const void *data, std::size_t size);

private:
    std::unique_ptr<IdUdpSocket> socket_;
    IdPeer peer_;
    std::uint32_t destination_ = 0;
    std::uint16_t localPort_ = 0;
};
