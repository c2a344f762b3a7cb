#pragma once

#include "IdNameLookup.h"

#include <cstdint>
#include <string>

// Resolves a target host text to an IPv4 address (host byte order):
// "localhost" in any letter case without a lookup; exactly four dot-separated
// decimal parts 0..255 as they stand (leading zeros stay decimal); anything
// else through `lookup`, taking its first IPv4 address. Throws
// EIdHostNotFound.
std::uint32_t IdResolveHost(const std::string &host, IdNameLookup &lookup);

// The same through the system's name service.
std::uint32_t IdResolveHost(const std::string &host);
