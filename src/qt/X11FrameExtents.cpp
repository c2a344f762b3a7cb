#include "X11FrameExtents.h"
#include "XcbConnection.h"

#include <QGuiApplication>
#include <QWindow>

#include <utility>

std::optional<QMargins> FrameFromExtents(std::span<const std::uint32_t> leftRightTopBottom)
{
    // Far wider than any screen, and small enough that sums of the sides
    // never overflow an int: a larger value is a broken or hostile property.
    constexpr std::uint32_t MaxSide = 10000;
    if (leftRightTopBottom.size() != 4)
        return std::nullopt;
    for (std::uint32_t side : leftRightTopBottom)
        if (side > MaxSide)
            return std::nullopt;
    const auto &v = leftRightTopBottom;
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

X11FrameExtents::X11FrameExtents(QWindow *window, std::function<void()> changed)
    : windowId_(window->winId()),
      changed_(std::move(changed))
{
#if UDPTESTER_XCB
    xcb_connection_t *c = Xcb::Connection();
    if (!c)
        return;
    atom_ = Xcb::Atom(c, "_NET_FRAME_EXTENTS");
    if (!atom_)
        return;
    connection_ = c;
    QCoreApplication::instance()->installNativeEventFilter(this);
#endif
}

X11FrameExtents::~X11FrameExtents()
{
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QMargins> X11FrameExtents::Read() const
{
#if UDPTESTER_XCB
    if (!connection_)
        return std::nullopt;
    auto *c = static_cast<xcb_connection_t *>(connection_);
    auto window = static_cast<xcb_window_t>(windowId_);
    const Xcb::ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32)
        return std::nullopt;
    const int bytes = xcb_get_property_value_length(reply.get());
    if (bytes < 0 || bytes % 4 != 0)
        return std::nullopt;
    const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
    return FrameFromExtents(std::span(v, std::size_t(bytes) / 4));
#else
    return std::nullopt;
#endif
}

bool X11FrameExtents::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if UDPTESTER_XCB
    const xcb_generic_event_t *event = Xcb::EventOf(eventType, message, XCB_PROPERTY_NOTIFY);
    if (!event)
        return false;
    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (notify->atom == atom_ && notify->window == static_cast<xcb_window_t>(windowId_))
        changed_();
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}
