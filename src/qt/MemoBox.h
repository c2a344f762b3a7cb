#pragma once

#include "../core/exchange/TextBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

// The lines a text box shows, joined with CR LF: how the program reads
// every QPlainTextEdit, paced or not.
std::u16string ReadMemo(const QPlainTextEdit &memo);
// Puts a text whose every line break is CR LF into the box.
void WriteMemo(QPlainTextEdit &memo, const std::u16string &crlf);

// A text box read straight from the widget (Memo1, once per press of the
// send button).
class MemoBox : public TextBox {
public:
    explicit MemoBox(QPlainTextEdit &memo) : memo_(memo) {}
    std::u16string Text() const override { return ReadMemo(memo_); }
    // Lone CRs and LFs become CR LF first; nothing happens when that equals
    // the current text.
    void SetText(const std::u16string &text) override;

private:
    QPlainTextEdit &memo_;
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
