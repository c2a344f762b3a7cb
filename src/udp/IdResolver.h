#pragma once

#include <netinet/in.h>
#include <string>

// Resolves a target host text to an IPv4 address (host byte order):
// "localhost" in any letter case without a lookup, four dot-separated decimal
// parts 0..255 as they stand, anything else through the system's resolver,
// taking its first IPv4 address. Throws EIdHostNotFound.
in_addr_t IdResolveHost(const std::string &host);
