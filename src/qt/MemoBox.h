#pragma once

#include "PacedMemo.h"

#include "../core/exchange/TextBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// A window text box as the exchange steps' text box. It finds the box's
// pacer once, so it may live as long as the box and serve every datagram.
class MemoBox : public TextBox {
public:
    explicit MemoBox(QPlainTextEdit &memo) : paced_(PacedMemo::Of(memo)) {}
    std::u16string Text() const override { return paced_.Text(); }
    void SetText(const std::u16string &text) override { paced_.SetText(text); }
    Revision TextRevision() const override { return paced_.Revision(); }

private:
    PacedMemo &paced_;
};

// A single-line field as the creation step reads it.
class LineEditBox : public TextBox {
public:
    explicit LineEditBox(QLineEdit &edit) : edit_(edit) {}
    std::u16string Text() const override { return edit_.text().toStdU16String(); }
    void SetText(const std::u16string &text) override { edit_.setText(QString::fromStdU16String(text)); }

private:
    QLineEdit &edit_;
};
