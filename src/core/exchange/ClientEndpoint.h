#pragma once

#include <string>

// Where the send step sends and awaits its reply. Bytes are wire bytes.
class ClientEndpoint {
public:
    virtual ~ClientEndpoint() = default;
    virtual void Send(const std::string &bytes) = 0;
    // One datagram, or empty after `timeoutMs` without one; throws on failure.
    virtual std::string Receive(int timeoutMs) = 0;
};
