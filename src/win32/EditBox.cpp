/*
 * Moves text between an EDIT control and UTF-16 strings.
 */
#include "EditBox.h"

#include "WideText.h"

#include "../core/form/LineBreaks.h"

#include <stdexcept>

std::u16string EditBox::Text() const
{
    // One extra character holds the terminating null; the count actually copied then trims it.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
    return FromWide(text);
}

void EditBox::SetText(const std::u16string &text)
{
    const std::u16string crlf = NormalizeLineBreaks(text);
    // Setting an equal text again would reset the caret.
    if (crlf == Text())
        return;
    if (!SetWindowTextW(edit_, ToWide(crlf).c_str()))
        throw std::runtime_error("Text exceeds memo capacity");
}
