/*
 * Both forms share one pass over the text that writes each line break as CR LF; the returning form
 * only supplies a fresh string.
 */
#include "LineBreaks.h"

std::u16string NormalizeLineBreaks(std::u16string_view text)
{
    std::u16string out;
    NormalizeLineBreaks(text, out);
    return out;
}

void NormalizeLineBreaks(std::u16string_view text, std::u16string &out)
{
    // Never more than two characters for one: written in place, then cut to length.
    out.resize(2 * text.size());
    char16_t *const first = out.data();
    char16_t *o = first;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            *o++ = u'\r';
            *o++ = u'\n';
            // Steps over the LF of a pair, which would otherwise count as a second break.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            *o++ = c;
        }
    }
    out.resize(static_cast<std::size_t>(o - first));
}
