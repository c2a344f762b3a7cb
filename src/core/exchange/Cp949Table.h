#pragma once

#include <array>
#include <cstdint>

// CP949 as two lookup tables, filled once from the platform's own converter.
// Only the mapping of single characters is asked of the platform; how bytes
// are split into characters, and what happens to those that are not
// characters, is decided by our own rules, so the result cannot depend on how
// far a converter advances before it gives up on bad input.
class Cp949Table {
public:
    // Built on first use; immutable afterwards, so any thread may read it.
    static const Cp949Table &Instance();

    static bool IsLead(unsigned char byte) { return byte >= FirstLead && byte <= LastLead; }
    static bool IsTrail(unsigned char byte)
    {
        return (byte >= 0x41 && byte <= 0x5A) || (byte >= 0x61 && byte <= 0x7A) || (byte >= 0x81 && byte <= 0xFE);
    }

    // The character a lead and trail byte stand for, or 0 when the pair,
    // well-formed or not, stands for none.
    char16_t Decode(unsigned char lead, unsigned char trail) const
    {
        if (!IsLead(lead) || !IsTrail(trail))
            return 0;
        return characters_[(lead - FirstLead) * TrailSpan + (trail - FirstTrail)];
    }

    // The pair for a character, lead byte high, or 0 when CP949 has none.
    // Characters below 0x80 are their own single byte and have no pair.
    std::uint16_t Encode(char16_t character) const { return pairs_[character]; }

private:
    static constexpr unsigned char FirstLead = 0x81;
    static constexpr unsigned char LastLead = 0xFE;
    static constexpr unsigned char FirstTrail = 0x41;
    static constexpr int TrailSpan = 0xFE - FirstTrail + 1;

    Cp949Table();

    std::array<char16_t, std::size_t{LastLead - FirstLead + 1} * TrailSpan> characters_{};
    std::array<std::uint16_t, 0x10000> pairs_{};
};
