#pragma once

#include <cstdio>
#include <string>

// A figure as the report tables print it.
inline std::string TableNumber(double value, int decimals = 0)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
