#pragma once

#include "../exchange/TextBox.h"
#include "../toolkit/MemoText.h"

#include <QPlainTextEdit>

// A window text box as the exchange steps' text box.
class MemoBox : public TextBox {
public:
    explicit MemoBox(QPlainTextEdit &memo) : memo_(memo) {}
    std::u16string Text() const override { return MemoText(memo_).toStdU16String(); }
    void SetText(const std::u16string &text) override { SetMemoText(memo_, QString::fromStdU16String(text)); }

private:
    QPlainTextEdit &memo_;
};
