#pragma once

#include "../core/exchange/TextBox.h"
#include "MemoText.h"
#include "PacedMemo.h"

#include <QPlainTextEdit>

// A window text box as the exchange steps' text box. It finds the box's
// pacer once, so it may live as long as the box and serve every datagram.
class MemoBox : public TextBox {
public:
    explicit MemoBox(QPlainTextEdit &memo) : paced_(PacedMemo::Of(memo)) {}
    std::u16string Text() const override { return paced_.Text().toStdU16String(); }
    void SetText(const std::u16string &text) override { SetMemoText(paced_, text); }

private:
    PacedMemo &paced_;
};
