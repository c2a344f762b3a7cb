#pragma once

// Name lookup: the system's address parser and its name service.

#include "IdPlatform.h"

#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netdb.h>
#endif

// True for every text the system's address parser takes as an IPv4 number,
// in any of its old forms ("127.1", "0x7f.0.0.1").
bool IdIsNumericHostText(const char *text);

// The name service's entry for a host name, in its own order of addresses
// (getaddrinfo would re-sort them by its own preferences). Valid until the
// next Find or the object's end.
class IdHostEntryLookup {
public:
    const hostent *Find(const char *name);

private:
    IdSocketsSession session_;
    hostent entry_{};
    std::vector<char> scratch_ = std::vector<char>(2048);
};
