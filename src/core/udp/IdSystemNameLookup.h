#pragma once

#include "IdNameLookup.h"

// The system's name service, in the order it lists the addresses (for a
// hosts-file entry, the file's order). getaddrinfo is not used: it re-sorts
// the addresses by its own preferences.
class IdSystemNameLookup : public IdNameLookup {
public:
    std::optional<std::uint32_t> FirstIPv4(const std::string &name) override;
};
