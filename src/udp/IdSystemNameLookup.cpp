#include "IdSystemNameLookup.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <vector>

std::optional<in_addr_t> IdSystemNameLookup::FirstIPv4(const std::string &name)
{
    // The C library reads "127.1", "0x7f.0.0.1" and the like as numbers
    // before any name service sees them; none of them is a host name, and an
    // empty or NUL-carrying text is none either.
    in_addr numeric{};
    if (name.empty() || name.find('\0') != std::string::npos || ::inet_aton(name.c_str(), &numeric) != 0)
        return std::nullopt;

    hostent entry{};
    hostent *found = nullptr;
    int error = 0;
    std::vector<char> scratch(2048);
    int rc;
    while ((rc = ::gethostbyname_r(name.c_str(), &entry, scratch.data(), scratch.size(), &found, &error)) == ERANGE
           && scratch.size() < (1u << 20))
        scratch.resize(scratch.size() * 2);
    if (rc != 0 || found == nullptr || found->h_addrtype != AF_INET || found->h_length != 4
        || found->h_addr_list[0] == nullptr)
        return std::nullopt;
    in_addr first;
    std::memcpy(&first, found->h_addr_list[0], sizeof first);
    return ntohl(first.s_addr);
}
