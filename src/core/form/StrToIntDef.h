#pragma once

#include <string_view>

// The integer a text stands for, or `fallback` when it is not one: leading
// blanks, an optional sign, then decimal digits or hexadecimal after '$',
// 'x' or '0x'; nothing may follow; the value must fit 32 bits.
int StrToIntDef(std::u16string_view text, int fallback);
