#include "LineBreaks.h"

std::u16string NormalizeLineBreaks(std::u16string_view text)
{
    std::u16string out;
    NormalizeLineBreaks(text, out);
    return out;
}

void NormalizeLineBreaks(std::u16string_view text, std::u16string &out)
{
    out.clear();
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            out += u"\r\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
}
