#include "../../src/core/exchange/Cp949Table.h"
#include "../../src/core/exchange/WireText.h"

#include "../support/Cp949Reference.h"
#include "../support/Hex.h"

#include <gtest/gtest.h>

namespace {

std::string hexOf(std::string_view s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

}  // namespace

TEST(WireText, EncodesWindowTextAsCp949)
{
    struct Case {
        std::u16string text;
        const char *hex;
    } cases[] = {
        {u"송신 내용\r\n", "bcdbbdc520b3bbbfeb0d0a"},
        {u"응답 내용\r\n", "c0c0b4e420b3bbbfeb0d0a"},
        {u"plain ascii", "706c61696e206173636969"},
        {u"", ""},
        {u"똠방각하", "8c63b9e6b0a2c7cf"},  // beyond EUC-KR, inside CP949
        {u"a😀bกc", "613f623f63"},  // not in CP949: one ? per character
        {u"한\u00A0글", "c7d13fb1db"},
        {u"\uFFFD", "3f"},  // the mark itself is not CP949
        {std::u16string(u"a\xD800"
                        u"b"),
         "613f62"},  // a lone surrogate
        {std::u16string(u"\xDC00\xD800"), "3f3f"},  // surrogates in the wrong order are two
    };
    WireText wire;
    for (const auto &c : cases)
        EXPECT_EQ(hexOf(wire.Encode(c.text)), c.hex) << c.hex;
    EXPECT_EQ(wire.Encode(u"송신 내용\r\n").size(), 11u);
}

TEST(WireText, DecodesCp949AndMarksWhatIsNotWithoutLosingWhatFollows)
{
    struct Case {
        const char *hex;
        std::u16string text;
    } cases[] = {
        {"bcdbbdc520b3bbbfeb0d0a", u"송신 내용\r\n"},
        {"8c63b9e6b0a2c7cf", u"똠방각하"},
        {"8141", u"갂"},  // the lowest UHC pair
        {"706c61696e", u"plain"},
        {"61ff62", u"a\uFFFDb"},  // 0xFF starts no character
        {"618062", u"a\uFFFDb"},  // nor does 0x80
        {"ffb0a1", u"\uFFFD가"},  // nor does either swallow the pair after it
        {"80b0a1", u"\uFFFD가"},
        {"61ff8141ff", u"a\uFFFD갂\uFFFD"},
        {"61bc", u"a\uFFFD"},  // a lead byte cut off at the end
        {"c7d1c7", u"한\uFFFD"},
        {"c72062", u"\uFFFD b"},  // a lead before a byte that is no trail: the byte stays
        {"c74162", u"\uFFFDAb"},  // nor is ASCII swallowed where the pair has no character
        {"c7ff", u"\uFFFD\uFFFD"},  // 0xFF after a lead is a bad byte of its own
        {"616263a2e8", u"abc\uFFFD"},  // a well-formed pair CP949 has no character for, at the end
        {"a2e862", u"\uFFFDb"},  // ... and before more text
        {"c9a1fea1", u"\uFFFD\uFFFD"},  // the user-defined rows map to nothing
    };
    WireText wire;
    for (const auto &c : cases)
        EXPECT_EQ(wire.Decode(hex(c.hex)), c.text) << c.hex;
}

TEST(WireText, KeepsZeroBytesAndRoundTripsEveryCharacterOfTheCodePage)
{
    WireText wire;
    std::string withZero("a\0b", 3);
    EXPECT_EQ(wire.Decode(withZero), std::u16string(u"a\0b", 3));
    EXPECT_EQ(wire.Encode(std::u16string(u"a\0b", 3)), withZero);

    // Every pair CP949 has a character for comes back as the same two bytes.
    // Of the others, a pair of two upper-half bytes is one mark, and an ASCII
    // second byte survives its lead's mark.
    const Cp949Table &table = Cp949Table::Instance();
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            if (!Cp949Table::IsTrail(static_cast<unsigned char>(trail)))
                continue;
            const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string text = wire.Decode(pair);
            if (table.Decode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)) == 0) {
                const std::u16string marked = trail < 0x80 ? std::u16string{WireText::Mark, char16_t(trail)}
                                                           : std::u16string{WireText::Mark};
                ASSERT_EQ(text, marked) << hexOf(pair);
                continue;
            }
            ++characters;
            ASSERT_EQ(text.size(), 1u) << hexOf(pair);
            ASSERT_NE(text[0], WireText::Mark) << hexOf(pair);
            ASSERT_EQ(wire.Encode(text), pair) << hexOf(pair);
        }
    }
    // Hangul syllables alone are 11,172; with hanja and symbols CP949 has over 17,000.
    EXPECT_GT(characters, 17000);
}

// The table is filled from whatever converter the platform has (glibc's
// iconv, Windows' code page 949), and our rules must make it the same
// everywhere. Its digest was taken once and pins every pair.
TEST(Cp949Table, IsTheSameOnEveryPlatform)
{
    const Cp949Table &table = Cp949Table::Instance();
    std::uint64_t digest = 0xcbf29ce484222325;  // FNV-1a over lead, trail and character
    auto mix = [&](unsigned value) {
        digest ^= value;
        digest *= 0x100000001b3;
    };
    int characters = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const char16_t c = table.Decode(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
            if (c == 0)
                continue;
            ++characters;
            mix(static_cast<unsigned>(lead << 8 | trail));
            mix(c);
            EXPECT_EQ(table.Encode(c), lead << 8 | trail);
        }
    }
    EXPECT_EQ(characters, 17048);
    EXPECT_EQ(digest, 0xeaebb8a1d5f26c14u) << std::hex << digest;
}

// The whole code page against the system's own converter, on every platform
// the boundary runs on. Cp949Reference says where and why we part from it.
TEST(WireText, ReadsEveryLoneByteAndEveryPairAsTheSystemDoesUnderOurRules)
{
    Cp949Reference reference;
    WireText wire;
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const std::string lone(1, static_cast<char>(byte));
        ASSERT_EQ(wire.Decode(lone), reference.Decode(lone)) << hexOf(lone);
    }
    int characters = 0;
    for (int pair = 0; pair <= 0xFFFF; ++pair) {
        const std::string bytes{static_cast<char>(pair >> 8), static_cast<char>(pair & 0xFF)};
        const std::u16string expected = reference.Decode(bytes);
        ASSERT_EQ(wire.Decode(bytes), expected) << hexOf(bytes);
        characters += expected.size() == 1 && expected[0] != WireText::Mark;
    }
    EXPECT_EQ(characters, 17048);
}

TEST(WireText, WritesEveryUtf16UnitAsTheSystemDoesUnderOurRules)
{
    Cp949Reference reference;
    WireText wire;
    int pairs = 0;
    for (int unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string text(1, static_cast<char16_t>(unit));
        const std::string expected = reference.Encode(text);
        ASSERT_EQ(hexOf(wire.Encode(text)), hexOf(expected)) << std::hex << unit;
        pairs += expected.size() == 2;
    }
    EXPECT_EQ(pairs, 17048);
}

// CP949 holds nothing beyond the BMP: whatever the system makes of such a
// character, and of a surrogate that is not half of a pair, we send one '?'.
TEST(WireText, WritesEveryCharacterBeyondTheBmpAndEveryStraySurrogateAsOneQuestionMark)
{
    SystemCp949 system;
    WireText wire;
    int tags = 0;
    for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
        std::u16string text;
        for (char16_t low = 0xDC00; low <= 0xDFFF; ++low) {
            const char16_t character[] = {high, low};
            // The system refuses each one but the tag characters, for which
            // glibc writes nothing at all: no CP949 byte stands for any.
            if (const auto written = system.Encode(std::u16string_view(character, 2))) {
                ASSERT_EQ(*written, "") << std::hex << int(high) << ' ' << int(low);
                ++tags;
            }
            text.append(character, 2);
        }
        ASSERT_EQ(wire.Encode(text), std::string(0x400, '?')) << std::hex << int(high);
    }
    EXPECT_TRUE(tags == 0 || tags == 0x80) << tags;
    EXPECT_EQ(wire.Encode(u"\U000E0000"), "?");
    EXPECT_EQ(wire.Encode(u"a\U000E007Fb"), "a?b");

    const std::string hangul = wire.Encode(u"가");
    for (char16_t high = 0xD800; high <= 0xDBFF; ++high) {
        ASSERT_EQ(wire.Encode(std::u16string{high}), "?") << std::hex << int(high);
        ASSERT_EQ(wire.Encode(std::u16string{high, u'b'}), "?b") << std::hex << int(high);
        ASSERT_EQ(wire.Encode(std::u16string{high, u'가'}), "?" + hangul) << std::hex << int(high);
        ASSERT_EQ(wire.Encode(std::u16string{high, high, 0xDC00}), "??") << std::hex << int(high);
    }
    for (char16_t low = 0xDC00; low <= 0xDFFF; ++low) {
        ASSERT_EQ(wire.Encode(std::u16string{u'a', low}), "a?") << std::hex << int(low);
        ASSERT_EQ(wire.Encode(std::u16string{low, 0xD800}), "??") << std::hex << int(low);
        ASSERT_EQ(wire.Encode(std::u16string{low, low}), "??") << std::hex << int(low);
    }
}
