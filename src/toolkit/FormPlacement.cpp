#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

constexpr int WatchIntervalMs = 20;
constexpr int WatchChecks = 500;  // ten seconds: a busy window manager may frame late
constexpr int MaxFrameMargin = 200;
// The window manager may still undo a placement it seemed to take; only a
// frame that stays put this many checks counts as settled.
constexpr int SettledChecks = 10;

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
    if (watched != window_)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        place(QSize(0, 0));
        startWatch();
    } else if (shown_ && !watch_.isActive()
               && (event->type() == QEvent::Move || event->type() == QEvent::Resize
                   || event->type() == QEvent::Paint || event->type() == QEvent::WindowActivate)) {
        // A window manager that starts, restarts or adopts the window late
        // gives it a new frame; the user moving or resizing it does not.
        QSize margins = window_->frameGeometry().size() - window_->geometry().size();
        if (sane(margins) && margins != placedMargins_)
            startWatch();
    }
    return QObject::eventFilter(watched, event);
}

void FormPlacement::startWatch()
{
    checksLeft_ = WatchChecks;
    settled_ = 0;
    watch_.start();
}

bool FormPlacement::sane(QSize margins)
{
    // Half-applied geometry while the window manager works gives nonsense.
    return margins.width() >= 0 && margins.height() >= 0 && margins.width() <= MaxFrameMargin
           && margins.height() <= MaxFrameMargin;
}

void FormPlacement::checkFrame()
{
    if (--checksLeft_ <= 0)
        watch_.stop();
    QSize margins = window_->frameGeometry().size() - window_->geometry().size();
    if (!sane(margins))
        return;
    if (window_->frameGeometry() == target(margins)) {
        if (!margins.isNull() && ++settled_ >= SettledChecks)
            watch_.stop();  // decorated and where it belongs
        return;
    }
    settled_ = 0;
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
    placedMargins_ = margins;
    QRect frame = target(margins);
    QSize client = frame.size() - margins;
    if (window_->size() != client)
        window_->resize(client);
    // Correct by what the last move actually achieved, whatever the window
    // manager's idea of the reference point.
    QPoint off = window_->frameGeometry().topLeft() - window_->pos();
    window_->move(frame.topLeft() - off);
}
