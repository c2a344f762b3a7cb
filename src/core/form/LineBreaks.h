#pragma once

#include <string>
#include <string_view>

// A text box keeps its lines joined with CR LF: every lone CR and every lone
// LF becomes CR LF, and CR LF stays as it is.
std::u16string NormalizeLineBreaks(std::u16string_view text);
// The same into `out`, whose storage is reused; `text` must not lie in `out`.
void NormalizeLineBreaks(std::u16string_view text, std::u16string &out);
