/*
 * Watches native X11 events for a window manager's close request that arrives while a modal box is
 * open, and closes the addressed window from the event loop. The filter is installed only when the
 * connection and both atoms are available, and it lets every event continue to Qt.
 */
#include "CloseRequests.h"
#include "XcbConnection.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

CloseRequests::CloseRequests()
{
#if UDPTESTER_XCB
    xcb_connection_t *c = Xcb::Connection();
    if (!c)
        return;
    protocols_ = Xcb::Atom(c, "WM_PROTOCOLS");
    deleteWindow_ = Xcb::Atom(c, "WM_DELETE_WINDOW");
    if (!protocols_ || !deleteWindow_)
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    installed_ = true;
#endif
}

CloseRequests::~CloseRequests()
{
    // The application object may already be gone, and only an installed filter needs removing.
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CloseRequests::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if UDPTESTER_XCB
    const xcb_generic_event_t *event = Xcb::EventOf(eventType, message, XCB_CLIENT_MESSAGE);
    if (!event)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (client->type != protocols_ || client->format != 32 || client->data.data32[0] != deleteWindow_)
        return false;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return false;  // Qt takes it itself
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Visibility is tested before winId(), which would create a native window for a widget
        // that has none.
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
