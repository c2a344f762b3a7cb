#include "Cp949Converter.h"

#include <windows.h>

#include <stdexcept>

// Windows' own code page 949, asked strictly: a pair counts only when the
// system decodes it without error to one unit and encodes that unit back to
// the same two bytes without best fit and without its default character. The
// system's lenient answers (a default character or some look-alike for a bad
// byte) never reach the table.

namespace {

constexpr UINT Cp949 = 949;

}  // namespace

Cp949Converter::Cp949Converter() : handle_(nullptr)
{
    if (!::IsValidCodePage(Cp949))
        throw std::runtime_error("the system has no CP949 converter");
}

Cp949Converter::~Cp949Converter() = default;

char16_t Cp949Converter::DecodePair(unsigned char lead, unsigned char trail)
{
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t out[4] = {};
    if (::MultiByteToWideChar(Cp949, MB_ERR_INVALID_CHARS, in, sizeof in, out, 4) != 1)
        return 0;
    char back[4] = {};
    BOOL usedDefault = FALSE;
    if (::WideCharToMultiByte(Cp949, WC_NO_BEST_FIT_CHARS, out, 1, back, sizeof back, nullptr, &usedDefault) != 2
        || usedDefault || back[0] != in[0] || back[1] != in[1])
        return 0;
    return static_cast<char16_t>(out[0]);
}
