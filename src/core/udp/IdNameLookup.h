#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Where host names are looked up. The resolver asks it only for texts that
// are neither "localhost" nor a dotted quad, so a test can see which texts
// reach the name service at all.
class IdNameLookup {
public:
    virtual ~IdNameLookup() = default;
    // The first IPv4 address listed for `name` (host byte order), or nothing.
    virtual std::optional<std::uint32_t> FirstIPv4(const std::string &name) = 0;
};
