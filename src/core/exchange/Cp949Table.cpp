#include "Cp949Table.h"

#include "Cp949Converter.h"

namespace {

// Pairs that would come back as something the rules treat otherwise are
// left unmapped, so every platform gives the same table: ASCII is always a
// single byte, surrogates never stand alone, the private-use area holds only
// the user-defined rows, and U+FFFD is the mark for what is not CP949.
bool usable(char16_t c)
{
    return c >= 0x80 && !(c >= 0xD800 && c <= 0xF8FF) && c != 0xFFFD;
}

}  // namespace

const Cp949Table &Cp949Table::Instance()
{
    static const Cp949Table table;
    return table;
}

Cp949Table::Cp949Table()
{
    Cp949Converter platform;
    for (int lead = FirstLead; lead <= LastLead; ++lead) {
        for (int trail = FirstTrail; trail <= 0xFE; ++trail) {
            if (!IsTrail(static_cast<unsigned char>(trail)))
                continue;
            const char16_t c = platform.DecodePair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            // The first pair for a character wins, so encoding is the exact
            // inverse of decoding.
            if (!usable(c) || pairs_[c] != 0)
                continue;
            characters_[(lead - FirstLead) * TrailSpan + (trail - FirstTrail)] = c;
            pairs_[c] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
    }
}
