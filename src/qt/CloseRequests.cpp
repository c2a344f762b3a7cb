#include "CloseRequests.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#if UDPTESTER_XCB
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#endif

namespace {

#if UDPTESTER_XCB
struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};

std::uint32_t atom(xcb_connection_t *c, const char *name, std::size_t length)
{
    std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(length), name), nullptr));
    return reply ? reply->atom : 0;
}
#endif

} // namespace

CloseRequests::CloseRequests()
{
#if UDPTESTER_XCB
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    static const char protocols[] = "WM_PROTOCOLS", deleteWindow[] = "WM_DELETE_WINDOW";
    protocols_ = atom(c, protocols, sizeof protocols - 1);
    deleteWindow_ = atom(c, deleteWindow, sizeof deleteWindow - 1);
    if (!protocols_ || !deleteWindow_)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
#endif
}

CloseRequests::~CloseRequests()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if UDPTESTER_XCB
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->type != protocols_ || client->format != 32 || client->data.data32[0] != deleteWindow_)
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;  // Qt takes it itself
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == modal || !window->isVisible() || window->winId() != client->window)
            continue;
        // Closed once the filter has returned, as a close request that was
        // not blocked would be.
        QTimer::singleShot(0, window, [window] { window->close(); });
        break;
    }
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}
