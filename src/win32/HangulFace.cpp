#include "HangulFace.h"

#include "Handles.h"

#include <cwchar>
#include <string>
#include <vector>

namespace {

// The characters a face must draw: control characters and blanks have no
// glyph of their own in many faces.
std::wstring drawn(std::wstring_view text)
{
    std::wstring out;
    for (wchar_t c : text)
        if (c > L' ' && c != 0x7F && out.find(c) == std::wstring::npos)
            out += c;
    return out;
}

bool hasGlyphs(WindowDc &dc, const LOGFONTW &font, const std::wstring &chars)
{
    const FontHandle handle(CreateFontIndirectW(&font));
    if (!handle)
        return false;
    dc.Select(handle.get());
    std::vector<WORD> glyphs(chars.size());
    const DWORD got = GetGlyphIndicesW(dc, chars.c_str(), static_cast<int>(chars.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS);
    dc.Select(GetStockObject(SYSTEM_FONT));  // before the font goes
    if (got == GDI_ERROR)
        return false;
    for (WORD glyph : glyphs)
        if (glyph == 0xFFFF)
            return false;
    return true;
}

struct Faces {
    std::vector<std::wstring> fixed, other;
};

int CALLBACK collect(const LOGFONTW *font, const TEXTMETRICW *, DWORD, LPARAM data)
{
    auto &faces = *reinterpret_cast<Faces *>(data);
    // '@' faces are the vertical forms of another.
    if (font->lfFaceName[0] == L'@')
        return 1;
    auto &list = (font->lfPitchAndFamily & 0x3) == FIXED_PITCH ? faces.fixed : faces.other;
    for (const std::wstring &seen : list)
        if (seen == font->lfFaceName)
            return 1;
    list.emplace_back(font->lfFaceName);
    return 1;
}

}  // namespace

bool DrawsEvery(const LOGFONTW &font, std::wstring_view text)
{
    WindowDc screen(nullptr);
    return hasGlyphs(screen, font, drawn(text));
}

LOGFONTW FaceThatDraws(const LOGFONTW &wanted, std::wstring_view text, bool fixed)
{
    const std::wstring chars = drawn(text);
    WindowDc dc(nullptr);
    LOGFONTW found = wanted;
    if (!hasGlyphs(dc, wanted, chars)) {
        LOGFONTW all{};
        all.lfCharSet = HANGEUL_CHARSET;
        Faces faces;
        EnumFontFamiliesExW(dc, &all, collect, reinterpret_cast<LPARAM>(&faces), 0);
        std::vector<std::wstring> order = fixed ? faces.fixed : faces.other;
        const std::vector<std::wstring> &rest = fixed ? faces.other : faces.fixed;
        order.insert(order.end(), rest.begin(), rest.end());
        for (const std::wstring &face : order) {
            LOGFONTW candidate = wanted;
            candidate.lfCharSet = HANGEUL_CHARSET;
            wcsncpy(candidate.lfFaceName, face.c_str(), LF_FACESIZE - 1);
            candidate.lfFaceName[LF_FACESIZE - 1] = L'\0';
            if (hasGlyphs(dc, candidate, chars)) {
                found = candidate;
                break;
            }
        }
    }
    return found;
}
