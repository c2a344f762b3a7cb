#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int WatchIntervalMs = 20;
constexpr int WatchChecks = 100;  // two seconds
constexpr int MaxFrameMargin = 200;

} // namespace

FormPlacement::FormPlacement(QWidget *window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize)
{
    window->installEventFilter(this);
    watch_.setInterval(WatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, &FormPlacement::checkFrame);
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        place(QSize(0, 0));
        checksLeft_ = WatchChecks;
        watch_.start();
    }
    return QObject::eventFilter(watched, event);
}

void FormPlacement::checkFrame()
{
    if (--checksLeft_ <= 0)
        watch_.stop();
    QSize margins = window_->frameGeometry().size() - window_->geometry().size();
    // Half-applied geometry while the window manager works gives nonsense; wait it out.
    if (margins.width() < 0 || margins.height() < 0 || margins.width() > MaxFrameMargin
        || margins.height() > MaxFrameMargin)
        return;
    if (window_->frameGeometry() == target(margins)) {
        if (!margins.isNull())
            watch_.stop();  // decorated and where it belongs
        return;
    }
    place(margins);
}

QRect FormPlacement::target(QSize margins) const
{
    QRect children = window_->childrenRect();
    QSize needed(children.right() + 1, children.bottom() + 1);
    QSize outer = outerSize_.expandedTo(needed + margins);
    QRect area = window_->screen() ? window_->screen()->availableGeometry() : QRect(QPoint(), outer);
    return QRect(area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2),
                 outer);
}

void FormPlacement::place(QSize margins)
{
    QRect frame = target(margins);
    QSize client = frame.size() - margins;
    if (window_->size() != client)
        window_->resize(client);
    // Correct by what the last move actually achieved, whatever the window
    // manager's idea of the reference point.
    QPoint off = window_->frameGeometry().topLeft() - window_->pos();
    window_->move(frame.topLeft() - off);
}
