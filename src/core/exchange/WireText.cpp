#include "WireText.h"

#include "Cp949Table.h"

namespace {

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string WireText::Encode(std::u16string_view text)
{
    const Cp949Table &table = Cp949Table::Instance();
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (const std::uint16_t pair = table.Encode(c)) {
            out.push_back(static_cast<char>(pair >> 8));
            out.push_back(static_cast<char>(pair & 0xFF));
        } else {
            if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
                ++i;
            out.push_back(Unencodable);
        }
    }
    return out;
}

std::u16string WireText::Decode(std::string_view bytes)
{
    std::u16string out;
    Decode(bytes, out);
    return out;
}

void WireText::Decode(std::string_view bytes, std::u16string &out)
{
    const Cp949Table &table = Cp949Table::Instance();
    // Never more characters than bytes: written in place, then cut to length.
    out.resize(bytes.size());
    char16_t *const first = out.data();
    char16_t *o = first;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            *o++ = byte;
            continue;
        }
        if (Cp949Table::IsLead(byte) && i + 1 < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            if (const char16_t c = table.Decode(byte, next)) {
                *o++ = c;
                ++i;
                continue;
            }
            // Two bytes of the upper half make a pair even when it stands for
            // nothing; any other byte after the lead is read afresh, so a bad
            // lead never swallows the ASCII after it.
            if (next >= 0x81 && next <= 0xFE)
                ++i;
        }
        *o++ = Mark;
    }
    out.resize(static_cast<std::size_t>(o - first));
}
