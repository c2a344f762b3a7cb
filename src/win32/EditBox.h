#pragma once

#include "../core/exchange/TextBox.h"

#include <windows.h>

// An EDIT control as the exchange steps' text box. A multi-line EDIT keeps
// its line breaks as CR LF, so its text is the box's text as it stands.
class EditBox : public TextBox {
public:
    explicit EditBox(HWND edit) : edit_(edit) {}
    std::u16string Text() const override;
    // Lone CRs and LFs become CR LF first; nothing happens when that equals
    // the current text. Throws when the control does not take the text.
    void SetText(const std::u16string &text) override;

private:
    HWND edit_;
};
