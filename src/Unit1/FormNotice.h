#pragma once

#include "../exchange/Notice.h"
#include "../toolkit/MessageBoxService.h"

// The exchange steps' notices go to the window's message boxes.
class FormNotice : public Notice {
public:
    explicit FormNotice(MessageBoxService &boxes) : boxes_(boxes) {}
    void Show(const std::u16string &text) override { boxes_.Show(QString::fromStdU16String(text)); }

private:
    MessageBoxService &boxes_;
};
