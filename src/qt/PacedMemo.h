#pragma once

#include "../core/exchange/TextBox.h"
#include "../core/form/PacedText.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

// A text box paced to the screen's frame rate (PacedText) on a
// QPlainTextEdit: the widget, its document's changes and a precise one-shot
// timer. It is the read step's text box for Memo2 (replaced once per
// datagram) and Memo3 (read once per datagram, what was made of it kept
// until it changes).
class PacedMemo : public QObject, public TextBox {
    Q_OBJECT
public:
    // The pacer of `memo`, made on first use; it lives as long as the memo.
    static PacedMemo &Of(QPlainTextEdit &memo);
    // Null while `memo` has never been replaced through a pacer.
    static const PacedMemo *Find(const QPlainTextEdit &memo);

    bool HasPending() const { return paced_.HasPending(); }
    // The box's text, lines joined with CR LF: the pending replacement, else
    // what the widget holds.
    std::u16string Text() const override { return paced_.Text(); }
    // Replaces the whole text (lone CR and LF become CR LF; the same text
    // again changes nothing).
    void SetText(const std::u16string &text) override { paced_.SetText(text); }
    // Changes with every change of Text(): the user's edits, undo and redo,
    // a text put into the widget past the pacer, and replacements.
    Revision TextRevision() const override { return paced_.Revision(); }

private:
    explicit PacedMemo(QPlainTextEdit &memo);

    QTimer frame_;
    PacedText paced_;
};
