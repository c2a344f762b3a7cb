#pragma once

#include "../core/exchange/TextBox.h"

#include <windows.h>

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

private:
    HWND edit_;
};
