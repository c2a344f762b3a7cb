/*
 * Turns an unmodified Enter on a button into a click through an event filter, which the button
 * owns as its child and deletes with itself.
 */
#include "EnterPresses.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>

namespace {

class EnterPresses : public QObject {
public:
    explicit EnterPresses(QAbstractButton &button) : QObject(&button), button_(button) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &button_ || event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, so that bit is ignored; Ctrl+Enter is passed on.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // A held key presses once, as a held Space does.
        if (!key->isAutoRepeat() && button_.isEnabled())
            button_.click();
        // Consumed even when nothing was clicked, so repeats go no further.
        return true;
    }

private:
    QAbstractButton &button_;
};

}  // namespace

void PressOnEnter(QAbstractButton &button)
{
    button.installEventFilter(new EnterPresses(button));
}
