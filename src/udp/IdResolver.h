#pragma once

#include "IdNameLookup.h"

#include <netinet/in.h>
#include <string>

// Resolves a target host text to an IPv4 address (host byte order):
// "localhost" in any letter case without a lookup; exactly four dot-separated
// decimal parts 0..255 as they stand (leading zeros stay decimal); anything
// else through `lookup`, taking its first IPv4 address. Throws
// EIdHostNotFound.
in_addr_t IdResolveHost(const std::string &host, IdNameLookup &lookup);

// The same through the system's name service.
in_addr_t IdResolveHost(const std::string &host);
