#include "IdResolver.h"

#include "IdException.h"
#include "IdPlatformNameLookup.h"
#include "IdSystemNameLookup.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view lower)
{
    // The sizes are compared first because std::equal reads as many characters from lower as a
    // holds.
    return a.size() == lower.size() && std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
           });
}

// Exactly four parts of decimal digits, each 0..255, joined by single dots.
std::optional<std::uint32_t> parseDottedQuad(std::string_view text)
{
    std::uint32_t result = 0;
    std::size_t i = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
        const std::size_t start = i;
        unsigned value = 0;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            // Tested after each digit, so value peaks at 2559 and a long run of digits cannot
            // overflow it.
            if (value > 255)
                return std::nullopt;
        }
        if (i == start)
            return std::nullopt;
        result = (result << 8) | value;
    }
    if (i != text.size())
        return std::nullopt;
    return result;
}

}  // namespace

std::uint32_t IdResolveHost(const std::string &host, IdNameLookup &lookup)
{
    if (equalsIgnoreAsciiCase(host, "localhost"))
        return INADDR_LOOPBACK;
    if (auto quad = parseDottedQuad(host))
        return *quad;
    if (auto found = lookup.FirstIPv4(host))
        return *found;
    throw EIdHostNotFound("host not found: " + host);
}

std::uint32_t IdResolveHost(const std::string &host)
{
    IdSystemNameLookup system;
    return IdResolveHost(host, system);
}
