#pragma once

#include <string_view>

// A text taken as zero-terminated: everything before its first zero, or all
// of it when it has none. Datagrams and message boxes are cut this way.
template <typename Char>
std::basic_string_view<Char> UpToFirstZero(std::basic_string_view<Char> text)
{
    return text.substr(0, text.find(Char()));
}
