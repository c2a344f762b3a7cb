#include "Clipboard.h"

#include <algorithm>

bool PutTextOnClipboard(HWND owner, std::u16string_view text)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return false;
    auto *characters = static_cast<wchar_t *>(GlobalLock(memory));
    std::copy(text.begin(), text.end(), characters);
    characters[text.size()] = L'\0';
    GlobalUnlock(memory);
    if (!OpenClipboard(owner)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    // Once given, the memory is the clipboard's.
    const bool given = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!given)
        GlobalFree(memory);
    return given;
}
