#include "MessageBoxCopy.h"

#include "MessageBoxLayout.h"

#include <algorithm>

std::u16string MessageBoxCopy::Copied(std::u16string_view text, Selection selected, LineBreak lineBreak)
{
    const std::u16string_view shown = MessageBoxLayout::Shown(text);
    std::size_t from = std::min({selected.from, selected.to, shown.size()});
    std::size_t to = std::min(std::max(selected.from, selected.to), shown.size());
    if (from == to) {
        from = 0;
        to = shown.size();
    }
    const std::u16string_view part = shown.substr(from, to - from);
    const std::u16string_view breakText = lineBreak == LineBreak::CrLf ? u"\r\n" : u"\n";

    std::u16string out;
    out.reserve(part.size() + part.size() / 8);
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char16_t c = part[i];
        if (c == u'\r' || c == u'\n') {
            out += breakText;
            // CR LF is one break; the LF of a pair cut off by the selection's
            // start is a break of its own.
            if (c == u'\r' && i + 1 < part.size() && part[i + 1] == u'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}
