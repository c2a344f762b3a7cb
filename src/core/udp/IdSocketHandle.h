#pragma once

#include "IdSocket.h"

#include <cstdint>
#include <memory>
#include <string>

// One server binding: a local address and port, its socket once opened, and
// the sender of the datagram being handled.
class TIdSocketHandle {
public:
    std::string IP;  // empty: all local IPv4 addresses
    int Port = 0;

    std::string PeerIP() const { return peer_.AddressText(); }
    int PeerPort() const { return peer_.port; }
    void SetPeer(const IdPeer &peer) { peer_ = peer; }

    IdUdpSocket &Socket() { return *socket_; }

    void AllocateAndBind(bool broadcast);
    void CloseSocket();

    // Sends from this binding's socket, so the datagram's source is the bound port.
    void SendTo(const std::string &ip, int port, const void *data, std::size_t size);

private:
    std::unique_ptr<IdUdpSocket> socket_;
    IdPeer peer_;
};
