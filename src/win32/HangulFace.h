#pragma once

#include <windows.h>

#include <string_view>

// A font that draws a text: `wanted` itself where the face the system gives
// for it has a glyph for every character of `text`, else the same font in the
// first installed face of the Korean character set that has them all (a
// fixed-pitch one first where `fixed`), else `wanted`. So a missing face
// ("굴림체" on a system without it) never leaves Hangul as empty boxes.
LOGFONTW FaceThatDraws(const LOGFONTW &wanted, std::wstring_view text, bool fixed);

// Whether the font has a glyph for every character of `text` (blanks and
// line breaks aside).
bool DrawsEvery(const LOGFONTW &font, std::wstring_view text);
