#pragma once

// What the window's X11 filters (the frame's extents, the close requests)
// ask of the X connection Qt's xcb platform has open. Only where the
// window is built for X11.
#if UDPTESTER_XCB
#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace Xcb {

// xcb hands out its replies for the caller to free.
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Null where Qt does not run on X11.
inline xcb_connection_t *Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The atom of `name`, made where the server has none yet; 0 where it does not answer.
inline xcb_atom_t Atom(xcb_connection_t *c, std::string_view name)
{
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
    return reply ? reply->atom : 0;
}

// Qt's native event as xcb's event of `type` (the server's "sent" bit
// aside), or null where it is another.
inline const xcb_generic_event_t *EventOf(const QByteArray &eventType, void *message, std::uint8_t type)
{
    if (eventType != "xcb_generic_event_t")
        return nullptr;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    return (event->response_type & 0x7F) == type ? event : nullptr;
}

}  // namespace Xcb
#endif
