// Wire bytes -> window text -> wire bytes, and arbitrary UTF-16 -> wire bytes,
// against the rules of the CP949 boundary and against what those rules make
// of the system's own converter (Cp949Reference). The system alone is no
// oracle: glibc writes nothing at all for the tag characters U+E0000-U+E007F,
// where we rightly send '?'.
#include "../src/core/exchange/WireText.h"
#include "../tests/support/Cp949Reference.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::string asciiOf(std::string_view bytes)
{
    std::string out;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) < 0x80)
            out.push_back(c);
    return out;
}

std::string asciiOf(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        if (c < 0x80)
            out.push_back(static_cast<char>(c));
    return out;
}

bool isSubsequence(std::string_view part, std::string_view whole)
{
    std::size_t at = 0;
    for (char c : whole)
        if (at < part.size() && part[at] == c)
            ++at;
    return at == part.size();
}

void checkDecode(const WireText &wire, Cp949Reference &reference, std::string_view bytes)
{
    const std::u16string text = wire.Decode(bytes);
    require(text.size() <= bytes.size());
    // ASCII is never made up, and only a real character may take an ASCII
    // byte as its second half: a bad byte never swallows one.
    const std::string asciiIn = asciiOf(bytes), asciiOut = asciiOf(text);
    require(isSubsequence(asciiOut, asciiIn));
    std::size_t characters = 0;
    for (char16_t c : text)
        characters += c >= 0x80 && c != WireText::Mark;
    require(asciiOut.size() + characters >= asciiIn.size());

    const std::string back = wire.Encode(text);
    if (text.find(WireText::Mark) == std::u16string::npos)
        require(back == bytes);
    // Only what was marked changes on the way back: each mark is one '?'.
    std::u16string expected = text;
    for (char16_t &c : expected)
        if (c == WireText::Mark)
            c = u'?';
    require(wire.Decode(back) == expected);

    require(text == reference.Decode(bytes));
}

void checkEncode(const WireText &wire, Cp949Reference &reference, std::u16string_view text)
{
    const std::string bytes = wire.Encode(text);
    require(bytes.size() <= text.size() * 2);
    require(asciiOf(bytes).size() >= asciiOf(text).size());
    require(bytes == reference.Encode(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const WireText wire;
    static Cp949Reference reference;
    // libFuzzer's own buffer is exactly the input's size, so any read past
    // the input is caught.
    checkDecode(wire, reference, std::string_view(reinterpret_cast<const char *>(data), size));

    std::u16string text(size / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    checkEncode(wire, reference, text);
    return 0;
}
