#pragma once

#include "../core/exchange/Notice.h"

// The system's message box: the text as plain text up to its first zero
// character, no icon, one OK button, captioned with the application's title,
// centred on the screen and modal to the application's windows. Its own
// modal loop keeps dispatching messages, hand-offs included.
class ModalMessageBox : public Notice {
public:
    void Show(const std::u16string &text) override;
};
