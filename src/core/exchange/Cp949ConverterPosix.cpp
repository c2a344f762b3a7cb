/*
 * Maps one CP949 byte pair to a UTF-16 unit through an iconv descriptor that the constructor
 * opens, each lookup first resets to its initial state, and the destructor closes.
 */
#include "Cp949Converter.h"

#include <cstddef>
#include <iconv.h>
#include <stdexcept>

namespace {

iconv_t iconvOf(void *handle)
{
    return static_cast<iconv_t>(handle);
}

}  // namespace

Cp949Converter::Cp949Converter() : handle_(::iconv_open("UTF-16LE", "CP949"))
{
    if (iconvOf(handle_) == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("the system has no CP949 converter");
}

Cp949Converter::~Cp949Converter()
{
    ::iconv_close(iconvOf(handle_));
}

char16_t Cp949Converter::DecodePair(unsigned char lead, unsigned char trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    unsigned char out[8] = {};
    char *inPtr = in;
    size_t inLeft = sizeof in;
    char *outPtr = reinterpret_cast<char *>(out);
    size_t outLeft = sizeof out;
    ::iconv(iconvOf(handle_), nullptr, nullptr, nullptr, nullptr);
    // iconv lowers outLeft as it writes, so 8 - outLeft is the output size: 2 bytes is one unit, 4
    // would be two.
    if (::iconv(iconvOf(handle_), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0
        || sizeof out - outLeft != 2)
        return 0;
    // UTF-16LE stores the low byte first: 00 AC becomes 0xAC00.
    return static_cast<char16_t>(out[0] | out[1] << 8);
}
