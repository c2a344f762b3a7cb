#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Placement {

bool SaneFrame(QMarginsF frame)
{
    // No window manager's border or title bar is this thick.
    constexpr qreal MaxFrameMargin = 200;
    for (qreal side : {frame.left(), frame.top(), frame.right(), frame.bottom()})
        if (side < 0 || side > MaxFrameMargin)
            return false;
    return true;
}

Step Next(Phase now, Seen seen, const std::function<std::optional<QMarginsF>()> &frame)
{
    if (now == Phase::Done)
        return {Phase::Done, false, std::nullopt};
    switch (seen.what) {
    case Happening::Shown:
        if (now == Phase::Hidden)
            return {Phase::AwaitingFrame, true, std::nullopt};
        break;
    case Happening::StateChanged:
        // Maximised, minimised or full screen by the user or the window manager.
        if (!seen.normalState)
            return {Phase::Done, false, std::nullopt};
        break;
    case Happening::Resized:
        // A size we did not ask for is the user's or the window manager's
        // choice. Moves tell nothing: framing a window may shift its inside.
        if (now == Phase::AwaitingFrame && !seen.sizeAsked)
            return {Phase::Done, false, std::nullopt};
        [[fallthrough]];
    case Happening::FrameMayBeKnown:
        if (now == Phase::AwaitingFrame)
            if (auto m = frame(); m && SaneFrame(*m))
                return {Phase::Done, false, *m};
        break;
    }
    return {now, false, std::nullopt};
}

}  // namespace Placement

using Placement::Happening;
using Placement::Phase;

FormPlacement::FormPlacement(QWidget *window, QSize outerSize) : QObject(window), window_(window), outerSize_(outerSize)
{
    QRect children = window->childrenRect();
    minimumClient_ = QSize(children.right() + 1, children.bottom() + 1);
    window->setMinimumSize(minimumClient_);
    window->installEventFilter(this);
}

FormPlacement::~FormPlacement() = default;

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (phase_ == Phase::Done)
        return QObject::eventFilter(watched, event);
    if (watched != window_) {
        // The platform window: it is exposed once framed where the client
        // draws its own frame (Wayland decorations).
        if (watched == window_->windowHandle() && event->type() == QEvent::Expose)
            checkFrame();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Show: advance({Happening::Shown}); break;
    case QEvent::WindowStateChange:
        advance({Happening::StateChanged, window_->windowState() == Qt::WindowNoState});
        break;
    case QEvent::Resize: advance({Happening::Resized, true, asked(window_->size())}); break;
    case QEvent::Move:
    case QEvent::WindowActivate: checkFrame(); break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

bool FormPlacement::asked(QSize size) const
{
    // At a fractional scale Qt's logical pixels do not map onto whole
    // screen pixels, and a size comes back up to one of them off.
    const qreal scale = window_->devicePixelRatio();
    const int slack = scale == std::floor(scale) ? 0 : 1;
    return std::abs(size.width() - requestedClient_.width()) <= slack
           && std::abs(size.height() - requestedClient_.height()) <= slack;
}

void FormPlacement::advance(Placement::Seen seen)
{
    const Placement::Step step = Placement::Next(phase_, seen, [this] { return knownFrame(); });
    if (step.start) {
        phase_ = step.next;
        start();
        return;
    }
    if (step.placeAt)
        place(*step.placeAt);
    if (step.next == Phase::Done && phase_ != Phase::Done)
        finish();
    phase_ = step.next;
}

void FormPlacement::start()
{
    window_->windowHandle()->installEventFilter(this);
    // The window manager says when it has framed the window; its answer is
    // taken in the event loop, not inside the platform's event dispatch.
    extents_ = std::make_unique<X11FrameExtents>(window_->windowHandle(), [this] {
        QMetaObject::invokeMethod(this, &FormPlacement::checkFrame, Qt::QueuedConnection);
    });
    place(knownFrame().value_or(QMarginsF()));  // usually no frame is known before the window is mapped
    checkFrame();
}

std::optional<QMarginsF> FormPlacement::knownFrame() const
{
    // An X11 window manager says so, also when it gives no frame at all, in
    // the screen's pixels: Qt's are larger by the scale factor.
    if (auto told = extents_ ? extents_->Read() : std::nullopt)
        return QMarginsF(*told) / window_->devicePixelRatio();
    // Elsewhere the platform window knows its frame once it has one
    // (Wayland: its own decorations, by the first expose), in Qt's pixels.
    QWindow *handle = window_->windowHandle();
    QMargins m = handle ? handle->frameMargins() : QMargins();
    return m.isNull() ? std::nullopt : std::optional(QMarginsF(m));
}

void FormPlacement::checkFrame()
{
    advance({Happening::FrameMayBeKnown});
}

void FormPlacement::finish()
{
    phase_ = Phase::Done;
    extents_.reset();
    window_->removeEventFilter(this);
    if (QWindow *handle = window_->windowHandle())
        handle->removeEventFilter(this);
}

QRectF FormPlacement::target(QMarginsF margins) const
{
    const QSizeF frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSizeF least = QSizeF(minimumClient_) + frame;
    const QRectF area = window_->screen() ? QRectF(window_->screen()->availableGeometry()) : QRectF(QPointF(), least);
    const QSizeF outer = QSizeF(outerSize_).boundedTo(area.size()).expandedTo(least);
    const QPointF centred = area.topLeft()
                            + QPointF((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    return QRectF(QPointF(std::max(centred.x(), area.left()), std::max(centred.y(), area.top())), outer);
}

void FormPlacement::place(QMarginsF margins)
{
    const QRectF inside = target(margins).marginsRemoved(margins);
    const QRect client(qRound(inside.left()), qRound(inside.top()), qRound(inside.width()), qRound(inside.height()));
    requestedClient_ = client.size();
    // The inside in screen coordinates; the platform turns it into what
    // the window manager expects for the window's gravity. Where clients
    // cannot place themselves (Wayland) only the size takes effect.
    window_->setGeometry(client);
}
