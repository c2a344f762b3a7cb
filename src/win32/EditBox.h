#pragma once

#include "../core/exchange/TextBox.h"
#include "../core/form/LineBreaks.h"

#include <windows.h>

#include <string>
#include <vector>

// An EDIT control as the exchange steps' text box.
class EditBox : public TextBox {
public:
    explicit EditBox(HWND edit) : edit_(edit) {}
    std::u16string Text() const override { return Read(edit_); }
    // Lone CRs and LFs become CR LF first; nothing happens when that equals
    // the current text. Throws when the control does not take the text.
    void SetText(const std::u16string &text) override;

    // The control's text as its lines joined with CR LF: a bare LF the
    // control shows as a line break (as a pasted text may bring) is read as
    // CR LF, a CR it shows inside a line as it is.
    static std::u16string Read(HWND edit);

    // Puts a text whose every line break is CR LF into the control; throws
    // when the control does not take it.
    static void Write(HWND edit, const std::u16string &crlf);

    // Whether `text` has a CR or LF outside a CR LF pair: only then may the
    // control show its lines otherwise than the text's CR LF pairs say, and
    // only then is it worth asking the control where they are.
    static bool HasLoneBreak(std::u16string_view text);

    // The control's whole text as GetWindowText gives it.
    static std::wstring WindowText(HWND edit);
    // The lines the control shows, as EM_LINEINDEX and EM_LINELENGTH tell
    // them. Where the control holds characters that are no part of the
    // text, runs of `skippedLength` starting at each of `skipped` (in
    // order), each line's start is where it starts once they are taken out.
    static std::vector<BoxLine> Lines(HWND edit, const std::vector<std::size_t> &skipped = {},
                                      std::size_t skippedLength = 0);

private:
    HWND edit_;
};
