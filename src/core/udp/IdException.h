#pragma once

#include <stdexcept>
#include <string>

// Failures of the UDP components. The window never shows their text; it only
// needs to know that something failed.
class EIdException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system reported an error on a socket call; `LastError` is its errno
// or Winsock error code.
class EIdSocketError : public EIdException {
public:
    EIdSocketError(const std::string &call, int error);
    int LastError() const { return lastError_; }

private:
    int lastError_;
};

class EIdCouldNotBindSocket : public EIdException {
public:
    using EIdException::EIdException;
};

class EIdHostNotFound : public EIdException {
public:
    using EIdException::EIdException;
};

// A datagram larger than the receive buffer: it has been consumed but not delivered.
class EIdPacketTooLarge : public EIdException {
public:
    using EIdException::EIdException;
};

// Fewer bytes left the socket than were handed to it.
class EIdPartialSend : public EIdException {
public:
    using EIdException::EIdException;
};
