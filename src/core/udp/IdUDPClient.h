#pragma once

#include "IdSocket.h"
#include "IdSynchronizer.h"

#include <cstddef>
#include <memory>
#include <string>

// UDP client: one socket, opened by the first send and kept until the object
// goes, so every datagram leaves from the same system-given port.
class TIdUDPClient {
public:
    std::string Host;
    int Port = 0;
    std::size_t BufferSize = 8192;
    int ReceiveTimeout = -2;  // wait without limit
    bool BroadcastEnabled = false;

    // The target is resolved anew on every send.
    void Send(const std::string &bytes);

    // Waits up to `timeoutMs` (negative: without limit) for one datagram on
    // the client socket and returns its bytes, whoever sent it; returns an
    // empty string on time-out. While waiting, `hook` (if given) is serviced
    // whenever its handle turns readable.
    std::string ReceiveString(int timeoutMs, IdWaitHook *hook = nullptr);

    bool HandleAllocated() const { return socket_ != nullptr; }
    IdPeer LocalAddress() const { return socket_->LocalAddress(); }
    // The client's socket, opened here if no send has opened it yet.
    IdUdpSocket &Socket();

private:
    std::unique_ptr<IdUdpSocket> socket_;
};
