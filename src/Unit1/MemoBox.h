#pragma once

#include "../exchange/TextBox.h"
#include "../toolkit/MemoText.h"

#include <QPlainTextEdit>

// A window text box as the exchange steps' text box.
class MemoBox : public TextBox {
public:
    explicit MemoBox(QPlainTextEdit &memo) : memo_(memo) {}
    QString Text() const override { return MemoText(memo_); }
    void SetText(const QString &text) override { SetMemoText(memo_, text); }

private:
    QPlainTextEdit &memo_;
};
