#include "LineBreaks.h"

#include <algorithm>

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

std::u16string JoinBoxLines(std::u16string_view text, const std::vector<BoxLine> &lines)
{
    std::u16string out;
    out.reserve(text.size() + lines.size());
    std::size_t at = 0;
    bool first = true;
    for (const BoxLine &line : lines) {
        const std::size_t start = std::min(std::max(line.start, at), text.size());
        const std::u16string_view gap = text.substr(at, start - at);
        // A gap with a CR or LF in it is a break of the box's own; one
        // without is where a long line wraps, or the blanks it wraps at.
        if (!first && gap.find_first_of(u"\r\n") != std::u16string_view::npos)
            out += u"\r\n";
        else
            out += gap;
        first = false;
        const std::size_t end = std::min(start + line.length, text.size());
        out += text.substr(start, end - start);
        at = end;
    }
    // What no line holds is the box's, too.
    if (at < text.size())
        out += text.substr(at);
    return out;
}

std::vector<BoxLine> LinesBetween(std::u16string_view text, char16_t separator)
{
    std::vector<BoxLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            lines.push_back({start, i - start});
            start = i + 1;
        }
    return lines;
}
