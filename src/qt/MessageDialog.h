#pragma once

#include <QDialog>

class MessageText;
class QScrollArea;

// A plain-text message with one OK button that always fits the screen's
// available area: lines wrap at blanks and, where a line has none, anywhere,
// and a text taller than the screen scrolls inside the box while the
// button stays in view. The box is at least as wide as its title needs.
// It opens with OK focused, and screen readers read the text as it was
// given, as the box's description.
//
// The text can be selected with the mouse, or with the keyboard once Tab
// has brought the focus to it; a click in it leaves the focus on OK, so
// Enter, Space and Esc still close the box. Ctrl+C anywhere in the box, and
// Copy in the text's menu, copy the whole text, or the part selected
// (MessageBoxCopy); the lines the box wrapped stay one line in the copy.
//
// With an `owner` the box belongs to it: it stays above it, and it has no
// minimise button of its own (the window manager minimises the two
// together). Without one it is a window of its own, as a program's only
// window is.
class MessageDialog : public QDialog {
public:
    MessageDialog(QWidget *owner, const QString &title, const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fit(const QString &text);
    int titleWidth(QMargins frame) const;

    MessageText *text_;
    QScrollArea *scroll_;
};
