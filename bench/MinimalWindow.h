#pragma once

#include "../src/core/udp/IdUDPServer.h"
#include "../src/qt/UiSynchronizer.h"

#include <QPlainTextEdit>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>

// The least a Qt window can do for what the tool does with a datagram, as
// a floor to hold the tool against: the tool's own UDP server, listener and
// hand-off to the window thread (UiSynchronizer), and a window with one text
// box. Each datagram of 3 bytes or more becomes the box's text (CP949
// decoded, up to its first zero), is answered with a fixed text from the
// server port, and is followed by one event pass, as the tool's read step
// makes one. The box takes the latest text once a frame of the screen, from
// a plain timer; nothing else is read or compared per datagram.
class MinimalWindow {
public:
    // On the window thread; throws when the server cannot start.
    explicit MinimalWindow(std::string answer);
    MinimalWindow(const MinimalWindow &) = delete;
    MinimalWindow &operator=(const MinimalWindow &) = delete;

    // Shows the window where it covers no other and waits until it is shown.
    bool ShowAndWaitExposed();
    QObject *Context() { return &window_; }
    std::uint16_t Port() const { return port_; }
    // Its listener thread; the window thread is the process's main thread.
    const std::set<pid_t> &Threads() const { return threads_; }
    // On the window thread: what the box shows, lines joined with CR LF.
    QString BoxText() const;

private:
    void read(IdMemoryStream &data, TIdSocketHandle &binding);
    void showLatest();

    std::string answer_;
    UiSynchronizer handOff_;
    QWidget window_;
    QPlainTextEdit *box_;
    QTimer frame_;
    QString latest_;
    std::set<pid_t> threads_;
    // Last, so it stops (its listener joined, a pending hand-off withdrawn)
    // before anything its handler uses goes.
    TIdUDPServer server_;
    std::uint16_t port_ = 0;
};
