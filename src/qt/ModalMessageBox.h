#pragma once

#include "../core/exchange/Notice.h"

// A modal box centred on the screen: the text as plain text up to its first
// zero character, no icon, one OK button, captioned with the application's
// title. Events and hand-offs keep being processed while it is open.
class ModalMessageBox : public Notice {
public:
    void Show(const std::u16string &text) override;
};
