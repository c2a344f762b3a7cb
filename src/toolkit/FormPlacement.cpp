#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

FormPlacement::FormPlacement(QWidget *window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize)
{
    window->installEventFilter(this);
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            place();
        } else if (shown_ && adjustmentsLeft_ > 0
                   && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                       || event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)) {
            QSize margins = window_->frameGeometry().size() - window_->geometry().size();
            if (margins != placedMargins_) {
                --adjustmentsLeft_;
                place();
            }
            if (!margins.isNull())
                adjustmentsLeft_ = 0;  // decorated: placed for good
        }
    }
    return QObject::eventFilter(watched, event);
}

void FormPlacement::place()
{
    QSize margins = window_->frameGeometry().size() - window_->geometry().size();
    placedMargins_ = margins;
    QRect children = window_->childrenRect();
    QSize needed(children.right() + 1, children.bottom() + 1);
    QSize client = (outerSize_ - margins).expandedTo(needed);
    if (window_->size() != client)
        window_->resize(client);
    if (QScreen *screen = window_->screen()) {
        QSize outer = client + margins;
        QPoint topLeft = screen->availableGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
        window_->move(topLeft);
    }
}
