#pragma once

#include <string>
#include <string_view>

// The one place where window text (UTF-16) and wire text (CP949 bytes) meet.
//
// Decoding: bytes below 0x80 are themselves. A lead byte (0x81-0xFE) and the
// byte after it are one character where CP949 has one for them. Where it has
// none, two bytes of 0x81-0xFE still make one pair and become one U+FFFD;
// otherwise the lead alone becomes U+FFFD and the byte after it is read
// afresh, so a bad byte never swallows the ASCII text that follows. 0x80, 0xFF
// and a lead at the very end each become one U+FFFD.
//
// Encoding: a character CP949 cannot hold (a surrogate pair counting as one)
// becomes '?'.
//
// Both directions take one pass over the input and never fail, and hold no
// state: the code page tables are shared and read-only.
class WireText {
public:
    static constexpr char16_t Mark = u'\uFFFD';
    static constexpr char Unencodable = '?';

    static std::string Encode(std::u16string_view text);
    static std::u16string Decode(std::string_view bytes);
    // The same into `out`, whose storage is reused.
    static void Decode(std::string_view bytes, std::u16string &out);
};
