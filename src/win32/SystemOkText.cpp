#include "SystemOkText.h"

#include <windows.h>

#include <cstdint>

namespace {

// Reads a dialog template's controls (DLGTEMPLATE or DLGTEMPLATEEX) for the
// title of the one with `id`; empty where there is none or the template is
// not whole.
class TemplateReader {
public:
    TemplateReader(const BYTE *data, DWORD size) : at_(data), end_(data + size) {}

    std::wstring TitleOf(WORD id)
    {
        const bool extended = size() >= 4 && word(0) == 1 && word(2) == 0xFFFF;
        const std::size_t head = extended ? 26 : 18;
        if (size() < head)
            return {};
        const DWORD style = extended ? dword(12) : dword(0);
        const WORD count = extended ? word(16) : word(8);
        skip(head);
        skipNameOrOrdinal();  // menu
        skipNameOrOrdinal();  // class
        skipString();  // title
        if (style & (DS_SETFONT | DS_SHELLFONT)) {
            skip(extended ? 6 : 2);
            skipString();
        }
        for (WORD i = 0; i < count && ok_; ++i) {
            align();
            const std::size_t itemHead = extended ? 24 : 18;
            if (size() < itemHead)
                return {};
            const WORD itemId = extended ? static_cast<WORD>(dword(20)) : word(16);
            skip(itemHead);
            skipNameOrOrdinal();  // class
            std::wstring title = nameOrOrdinal();
            if (size() < 2)
                return {};
            const WORD extra = word(0);
            skip(2 + extra);
            if (ok_ && itemId == id)
                return title;
        }
        return {};
    }

private:
    std::size_t size() const { return ok_ ? static_cast<std::size_t>(end_ - at_) : 0; }
    WORD word(std::size_t offset) const { return static_cast<WORD>(at_[offset] | at_[offset + 1] << 8); }
    DWORD dword(std::size_t offset) const { return word(offset) | static_cast<DWORD>(word(offset + 2)) << 16; }
    void skip(std::size_t n)
    {
        if (size() < n)
            ok_ = false;
        else
            at_ += n;
    }
    void align(std::size_t base = 4)
    {
        const auto misaligned = reinterpret_cast<std::uintptr_t>(at_) % base;
        if (misaligned)
            skip(base - misaligned);
    }
    std::wstring string()
    {
        std::wstring text;
        while (size() >= 2 && word(0) != 0) {
            text += static_cast<wchar_t>(word(0));
            skip(2);
        }
        skip(2);
        return text;
    }
    void skipString() { string(); }
    std::wstring nameOrOrdinal()
    {
        if (size() >= 2 && word(0) == 0xFFFF) {
            skip(4);
            return {};
        }
        if (size() >= 2 && word(0) == 0) {
            skip(2);
            return {};
        }
        return string();
    }
    void skipNameOrOrdinal() { nameOrOrdinal(); }

    const BYTE *at_, *end_;
    bool ok_ = true;
};

// The word of the system's own OK button in the user's language, from
// user32's own strings: the button strings of its message boxes where it
// has them (Windows), else the OK button of its message box dialog (Wine).
std::wstring fromUser32()
{
    HMODULE user32 = GetModuleHandleW(L"user32");
    if (!user32)
        return {};
    using Fn = LPCWSTR(WINAPI *)(UINT);
    auto get = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "MB_GetString")));
    if (LPCWSTR text = get ? get(IDOK - 1) : nullptr; text && *text)
        return text;
    constexpr UINT OkString = 800;  // user32's string for its boxes' OK
    const wchar_t *held = nullptr;
    if (const int length = LoadStringW(user32, OkString, reinterpret_cast<LPWSTR>(&held), 0); length > 0 && held)
        return std::wstring(held, static_cast<std::size_t>(length));
    if (HRSRC found = FindResourceW(user32, L"MSGBOX", MAKEINTRESOURCEW(5))) {  // RT_DIALOG
        if (HGLOBAL loaded = LoadResource(user32, found))
            if (const void *data = LockResource(loaded))
                return TemplateReader(static_cast<const BYTE *>(data), SizeofResource(user32, found)).TitleOf(IDOK);
    }
    return {};
}

}  // namespace

std::wstring SystemOkText()
{
    static const std::wstring text = [] {
        std::wstring found = fromUser32();
        return found.empty() ? std::wstring(L"OK") : found;
    }();
    return text;
}
