#include "IdSystemNameLookup.h"

#include "IdPlatformNameLookup.h"

#include <cstring>
#include <string_view>

namespace {

// Names under "invalid." never exist (RFC 6761): answered at once, without
// asking a name server anything.
bool isReservedInvalid(std::string_view name)
{
    if (name.ends_with('.'))
        name.remove_suffix(1);
    constexpr std::string_view Reserved = "invalid";
    if (name.size() < Reserved.size()
        || (name.size() > Reserved.size() && name[name.size() - Reserved.size() - 1] != '.'))
        return false;
    for (std::size_t i = 0; i < Reserved.size(); ++i) {
        char c = name[name.size() - Reserved.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != Reserved[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::uint32_t> IdSystemNameLookup::FirstIPv4(const std::string &name)
{
    // Made first: on Windows it holds the Winsock session that the address
    // parser below needs as much as the lookup does.
    IdHostEntryLookup lookup;

    // The C library reads "127.1", "0x7f.0.0.1" and the like as numbers
    // before any name service sees them; none of them is a host name, and an
    // empty or NUL-carrying text is none either.
    if (name.empty() || name.find('\0') != std::string::npos || IdIsNumericHostText(name.c_str())
        || isReservedInvalid(name))
        return std::nullopt;

    const hostent *found = lookup.Find(name.c_str());
    if (found == nullptr || found->h_addrtype != AF_INET || found->h_length != 4 || found->h_addr_list[0] == nullptr)
        return std::nullopt;
    in_addr first;
    std::memcpy(&first, found->h_addr_list[0], sizeof first);
    return ntohl(first.s_addr);
}
