#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;

// A plain-text message with one OK button that always fits the screen's
// available area: lines wrap at blanks and, where a line has none, anywhere,
// and a text taller than the screen scrolls inside the box while the
// button stays in view. Screen readers read the text as it was given.
class MessageDialog : public QDialog {
public:
    MessageDialog(const QString &title, const QString &text);

private:
    void fit(const QString &text);

    QLabel *text_;
    QScrollArea *scroll_;
};
