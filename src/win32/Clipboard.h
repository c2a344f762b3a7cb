#pragma once

#include <windows.h>

#include <string_view>

// Puts `text` on the clipboard as Unicode text (Windows makes the ANSI and
// OEM forms of it), in place of what was there. `owner` opens the
// clipboard. False where another program holds it open.
bool PutTextOnClipboard(HWND owner, std::u16string_view text);
