#include "EditBox.h"

#include "WideText.h"

#include "../core/form/LineBreaks.h"

#include <algorithm>
#include <stdexcept>

bool EditBox::HasLoneBreak(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        else if (text[i] == u'\r' || text[i] == u'\n')
            return true;
    }
    return false;
}

std::u16string EditBox::Read(HWND edit)
{
    std::u16string text = FromWide(WindowText(edit));
    if (!HasLoneBreak(text))
        return text;
    // The control itself says where its lines are.
    return JoinBoxLines(text, Lines(edit));
}

std::wstring EditBox::WindowText(HWND edit)
{
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    wide.resize(static_cast<std::size_t>(GetWindowTextW(edit, wide.data(), static_cast<int>(wide.size()))));
    return wide;
}

std::vector<BoxLine> EditBox::Lines(HWND edit, const std::vector<std::size_t> &skipped, std::size_t skippedLength)
{
    const auto count = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    std::vector<BoxLine> lines;
    lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT start = SendMessageW(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        if (start < 0)
            break;
        const LRESULT length = SendMessageW(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        const auto before = static_cast<std::size_t>(
            std::lower_bound(skipped.begin(), skipped.end(), static_cast<std::size_t>(start)) - skipped.begin());
        lines.push_back({static_cast<std::size_t>(start) - before * skippedLength,
                         static_cast<std::size_t>(length > 0 ? length : 0)});
    }
    return lines;
}

void EditBox::SetText(const std::u16string &text)
{
    const std::u16string crlf = NormalizeLineBreaks(text);
    if (crlf != Text())
        Write(edit_, crlf);
}

void EditBox::Write(HWND edit, const std::u16string &crlf)
{
    if (!SetWindowTextW(edit, ToWide(crlf).c_str()))
        throw std::runtime_error("Text exceeds memo capacity");
}
