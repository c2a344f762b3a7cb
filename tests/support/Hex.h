#pragma once

#include <string>
#include <string_view>

// Bytes written as hexadecimal digits, e.g. "c0c0" -> "\xc0\xc0".
inline std::string hex(std::string_view digits)
{
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<char>(value(digits[i]) << 4 | value(digits[i + 1])));
    return out;
}
