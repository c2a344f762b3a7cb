/*
 * Reads a host text by trying the cheapest form first: the name localhost, then a strict dotted
 * quad, and only then getaddrinfo, which may block on a name service. Each successful path yields
 * host byte order.
 */
#include "IdResolver.h"

#include "IdException.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <netdb.h>
#include <optional>
#include <sys/socket.h>

namespace {

bool equalsIgnoreCase(const std::string &a, const char *b)
{
    std::string_view v(b);
    return a.size() == v.size()
           && std::equal(a.begin(), a.end(), v.begin(), [](unsigned char x, unsigned char y) {
                  return std::tolower(x) == std::tolower(y);
              });
}

std::optional<in_addr_t> parseDottedQuad(const std::string &text)
{
    in_addr_t result = 0;
    int parts = 0;
    std::size_t i = 0;
    while (parts < 4) {
        std::size_t start = i;
        unsigned value = 0;
        // Takes at most four digits, so value cannot overflow, yet a fourth digit is still seen
        // and refused below.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - start < 4)
            value = value * 10 + (text[i++] - '0');
        if (i == start || i - start > 3 || value > 255)
            return std::nullopt;
        result = (result << 8) | value;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    if (i != text.size())
        return std::nullopt;
    return result;
}

} // namespace

in_addr_t IdResolveHost(const std::string &host)
{
    if (equalsIgnoreCase(host, "localhost"))
        return INADDR_LOOPBACK;
    if (auto quad = parseDottedQuad(host))
        return *quad;

    addrinfo hints{};
    // AF_INET limits the results to sockaddr_in, which the cast at the end relies on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *found = nullptr;
    int rc = host.empty() ? EAI_NONAME : ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr)
        throw EIdHostNotFound("host not found: " + host);
    // Frees the whole list on return, after the address has been read.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, ::freeaddrinfo);
    return ntohl(reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr.s_addr);
}
