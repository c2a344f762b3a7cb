#pragma once

#include <string>
#include <string_view>

// The application's title: the executable's file name without its directory
// (either kind of slash) and its last extension, the first character as it
// stands and the rest with ASCII letters in lower case.
std::u16string TitleFromPath(std::u16string_view executablePath);

// An exception's message as the standard exception display shows it: with a
// full stop added when its last character sorts after '.'.
std::u16string ExceptionText(std::u16string message);
