#pragma once

#include "../exchange/Notice.h"
#include "../toolkit/MessageBoxService.h"

// The exchange steps' notices go to the window's message boxes.
class FormNotice : public Notice {
public:
    explicit FormNotice(MessageBoxService &boxes) : boxes_(boxes) {}
    void Show(const QString &text) override { boxes_.Show(text); }

private:
    MessageBoxService &boxes_;
};
