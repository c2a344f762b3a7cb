/*
 * Moves one index past blanks, sign and base prefix, then gathers digits, returning the fallback
 * at the first misfit.
 */
#include "StrToIntDef.h"

#include <cstdint>
#include <limits>

int StrToIntDef(std::u16string_view text, int fallback)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    int base = 10;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Without this, empty text, "-" or "0x" would come out as 0.
    if (i == n)
        return fallback;

    // The magnitude is checked before the sign is applied, so "-2147483648" passes and
    // "2147483648" falls back.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<int>::min())
                                        : std::numeric_limits<int>::max();
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i];
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return fallback;
        value = value * base + digit;
        // Checked after each digit: value never exceeds 2147483648 before the next step, so value
        // * 16 + 15 cannot overflow 64 bits.
        if (value > limit)
            return fallback;
    }
    return static_cast<int>(negative ? -value : value);
}
