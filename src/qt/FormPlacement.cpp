#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int MaxFrameMargin = 200;

bool sane(QMarginsF m)
{
    // Half-applied geometry while the window manager works gives nonsense.
    for (qreal side : {m.left(), m.top(), m.right(), m.bottom()})
        if (side < 0 || side > MaxFrameMargin)
            return false;
    return true;
}

} // namespace

FormPlacement::FormPlacement(QWidget *window, QSize outerSize)
    : QObject(window), window_(window), outerSize_(outerSize)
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
    case QEvent::Show:
        if (phase_ == Phase::Hidden)
            start();
        break;
    case QEvent::WindowStateChange:
        // Maximised, minimised or full screen by the user or the window manager.
        if (window_->windowState() != Qt::WindowNoState)
            finish();
        break;
    case QEvent::Resize:
        // A size we did not ask for is the user's or the window manager's
        // choice. Moves tell nothing: framing a window may shift its inside.
        if (phase_ == Phase::AwaitingFrame && !asked(window_->size()))
            finish();
        else
            checkFrame();
        break;
    case QEvent::Move:
    case QEvent::WindowActivate:
        checkFrame();
        break;
    default:
        break;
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

void FormPlacement::start()
{
    phase_ = Phase::AwaitingFrame;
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
    if (phase_ != Phase::AwaitingFrame)
        return;
    if (auto m = knownFrame(); m && sane(*m)) {
        place(*m);
        finish();
    }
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
    const QPointF centred = area.topLeft() + QPointF((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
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
