#pragma once

#include <string>

// The word of the system's own OK button in the user's language, as the
// system's message boxes show it ("확인" in Korean), from user32's own
// strings; "OK" where it has none. Read once.
std::wstring SystemOkText();
