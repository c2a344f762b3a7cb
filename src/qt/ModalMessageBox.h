#pragma once

#include "../core/exchange/Notice.h"

class QWidget;

// A modal box centred on the screen: the text as plain text up to its first
// zero character, no icon, one OK button, captioned with the application's
// title. Events and hand-offs keep being processed while it is open. Once
// `owner` is on the screen its boxes belong to it; before, they stand alone.
class ModalMessageBox : public Notice {
public:
    explicit ModalMessageBox(QWidget *owner = nullptr) : owner_(owner) {}
    void Show(const std::u16string &text) override;

private:
    QWidget *owner_;
};
