#pragma once

#include "Hex.h"

#include <string>
#include <vector>

// Wire bytes that once made the CP949 boundary read and write outside its
// buffers or lose text, with the window text they must come out as.
struct HostileCp949 {
    const char *name;
    std::string bytes;
    std::u16string text;  // the whole datagram decoded; a text box shows it up to the first zero

    std::u16string UpToFirstZero() const { return text.substr(0, text.find(u'\0')); }
};

inline std::vector<HostileCp949> HostileCp949Cases()
{
    const std::u16string mark(1, u'\uFFFD');
    return {
        {"unmapped pair at the end", hex("616263a2e8"), u"abc" + mark},
        {"unmapped pair before text", hex("a2e862"), mark + u"b"},
        {"unmapped pair, zero, bad bytes", hex("616263a2e800ffffff"), u"abc" + mark + u'\0' + mark + mark + mark},
        {"8192 bytes ending in an unmapped pair", std::string(8190, 'L') + hex("a2e8"),
         std::u16string(8190, u'L') + mark},
        {"lead byte alone at the end", hex("6162c7"), u"ab" + mark},
    };
}
