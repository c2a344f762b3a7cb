#include "FormPlacement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int MaxFrameMargin = 200;

bool sane(QMargins m)
{
    // Half-applied geometry while the window manager works gives nonsense.
    for (int side : {m.left(), m.top(), m.right(), m.bottom()})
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
        if (phase_ == Phase::AwaitingFrame && window_->size() != requestedClient_)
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

void FormPlacement::start()
{
    phase_ = Phase::AwaitingFrame;
    window_->windowHandle()->installEventFilter(this);
    // The window manager says when it has framed the window; its answer is
    // taken in the event loop, not inside the platform's event dispatch.
    extents_ = std::make_unique<X11FrameExtents>(window_->windowHandle(), [this] {
        QMetaObject::invokeMethod(this, &FormPlacement::checkFrame, Qt::QueuedConnection);
    });
    place(knownFrame().value_or(QMargins()));  // usually no frame is known before the window is mapped
    checkFrame();
}

std::optional<QMargins> FormPlacement::knownFrame() const
{
    // An X11 window manager says so, also when it gives no frame at all.
    if (auto told = extents_ ? extents_->Read() : std::nullopt)
        return told;
    // Elsewhere the platform window knows its frame once it has one
    // (Wayland: its own decorations, by the first expose).
    QWindow *handle = window_->windowHandle();
    QMargins m = handle ? handle->frameMargins() : QMargins();
    return m.isNull() ? std::nullopt : std::optional(m);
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

QRect FormPlacement::target(QMargins margins) const
{
    QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    QSize outer = outerSize_.expandedTo(minimumClient_ + frame);
    QRect area = window_->screen() ? window_->screen()->availableGeometry() : QRect(QPoint(), outer);
    return QRect(area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2),
                 outer);
}

void FormPlacement::place(QMargins margins)
{
    QRect client = target(margins).marginsRemoved(margins);
    requestedClient_ = client.size();
    // The inside in screen coordinates; the platform turns it into what
    // the window manager expects for the window's gravity. Where clients
    // cannot place themselves (Wayland) only the size takes effect.
    window_->setGeometry(client);
}
