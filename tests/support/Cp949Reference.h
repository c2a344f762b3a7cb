#pragma once

#include "SystemCp949.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the CP949 boundary must make of any input, worked out from its written
// rules (WireText.h) and from nothing but the system converter's answers
// about single characters. Where the system and the rules part, the rules
// hold:
// - 0x80 and 0xFF start no character, even where the system reads 0x80 as
//   U+0080 (Windows);
// - a pair is a character only when the system reads it as one UTF-16 unit
//   that it writes back as the same pair, so every character has one pair;
// - a pair read as ASCII, a surrogate, private use (Windows gives the
//   user-defined rows there, glibc nothing) or U+FFFD is no character;
// - a character that is not one of those pairs' is one '?', whatever the
//   system makes of it: nothing for the tag characters U+E0000-U+E007F
//   (glibc), a byte of its own for U+0080 and U+F8F7 (Windows).
// The system's answers are asked once each and kept, so this is quick enough
// for a fuzzer.
class Cp949Reference {
public:
    static constexpr char16_t Mark = u'\uFFFD';

    std::u16string Decode(std::string_view bytes)
    {
        std::u16string out;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte < 0x80) {
                out.push_back(byte);
                continue;
            }
            if (isLead(byte) && i + 1 < bytes.size()) {
                const auto next = static_cast<unsigned char>(bytes[i + 1]);
                if (const char16_t c = Character(byte, next)) {
                    out.push_back(c);
                    ++i;
                    continue;
                }
                // An unmapped pair of two upper-half bytes is one mark; any
                // other second byte is read afresh.
                if (next >= 0x81 && next <= 0xFE)
                    ++i;
            }
            out.push_back(Mark);
        }
        return out;
    }

    std::string Encode(std::u16string_view text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else if (const std::uint16_t pair = Pair(c)) {
                out.push_back(static_cast<char>(pair >> 8));
                out.push_back(static_cast<char>(pair & 0xFF));
            } else {
                // A surrogate pair is one character beyond the BMP, where
                // CP949 has none.
                if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1]))
                    ++i;
                out.push_back('?');
            }
        }
        return out;
    }

    // The character these two bytes are under the rules above, or 0.
    char16_t Character(unsigned char lead, unsigned char trail)
    {
        std::int32_t &known = characters_[lead << 8 | trail];
        if (known < 0) {
            known = 0;
            if (!isLead(lead))
                return 0;
            const std::optional<std::u16string> read = system_.Decode(std::string{char(lead), char(trail)});
            if (read && read->size() == 1 && takesPairs((*read)[0])) {
                const std::optional<std::string> back = system_.Encode(*read);
                if (back && *back == std::string{char(lead), char(trail)})
                    known = (*read)[0];
            }
        }
        return static_cast<char16_t>(known);
    }

    // The pair for a character, lead byte high, under the rules above, or 0.
    std::uint16_t Pair(char16_t c)
    {
        std::int32_t &known = pairs_[c];
        if (known < 0) {
            known = 0;
            const std::optional<std::string> written = takesPairs(c) ? system_.Encode(std::u16string(1, c))
                                                                     : std::nullopt;
            if (written && written->size() == 2) {
                const auto lead = static_cast<unsigned char>((*written)[0]);
                const auto trail = static_cast<unsigned char>((*written)[1]);
                if (Character(lead, trail) == c)
                    known = lead << 8 | trail;
            }
        }
        return static_cast<std::uint16_t>(known);
    }

    SystemCp949 &System() { return system_; }

private:
    static bool isLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
    static bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
    static bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
    static bool takesPairs(char16_t c) { return c >= 0x80 && !(c >= 0xD800 && c <= 0xF8FF) && c != Mark; }

    SystemCp949 system_;
    std::vector<std::int32_t> characters_ = std::vector<std::int32_t>(0x10000, -1);
    std::vector<std::int32_t> pairs_ = std::vector<std::int32_t>(0x10000, -1);
};
