#pragma once

#include "../core/exchange/Notice.h"

#include <windows.h>

// The program's message box (MessageDialog): the text as plain text up to
// its first zero character, no icon, one OK button, captioned with the
// application's title, centred on the work area and modal. Once the form is
// shown, boxes belong to it, so it can never cover them; a box before that
// (at start-up) has no owner. The box's modal loop keeps dispatching
// messages, hand-offs included.
class ModalMessageBox : public Notice {
public:
    void Show(const std::u16string &text) override;
    // The window that boxes from now on belong to; null: none.
    void Own(HWND owner) { owner_ = owner; }

private:
    HWND owner_ = nullptr;
};
