#pragma once

#include <string>
#include <string_view>
#include <vector>

// A text box keeps its lines joined with CR LF: every lone CR and every lone
// LF becomes CR LF, and CR LF stays as it is.
std::u16string NormalizeLineBreaks(std::u16string_view text);
// The same into `out`, whose storage is reused; `text` must not lie in `out`.
void NormalizeLineBreaks(std::u16string_view text, std::u16string &out);

// One line as a text box shows it: where it starts in the box's own text and
// how many characters it has, the line break after it not counted.
struct BoxLine {
    std::size_t start = 0, length = 0;
};

// What a text box sends: its lines, as the box shows them, joined with CR LF.
// Between two lines the box's own break characters (CR LF, a bare LF, a bare
// CR, whatever it shows as a break) become one CR LF; a line that only wraps
// at the box's width adds nothing; and a CR or LF that the box shows inside a
// line is kept as it is. `lines` are in order and lie within `text`.
std::u16string JoinBoxLines(std::u16string_view text, const std::vector<BoxLine> &lines);

// The lines of a text whose every `separator` is a line break.
std::vector<BoxLine> LinesBetween(std::u16string_view text, char16_t separator);
