#pragma once

#include <QAbstractNativeEventFilter>

#include <cstdint>

// A window's close asked for by the window manager (its close button,
// Alt+F4) while a modal box is open is taken, not lost: Qt drops a close
// request for a window that a modal box blocks, and the program would go on
// after the box as if none had come, a close taken during the reply wait
// included. The window is closed, which ends the event loop and with it the
// box. X11 only; elsewhere nothing is installed.
class CloseRequests : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application where it runs on X11.
    CloseRequests();
    ~CloseRequests() override;
    CloseRequests(const CloseRequests &) = delete;
    CloseRequests &operator=(const CloseRequests &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::uint32_t protocols_ = 0, deleteWindow_ = 0;
    bool installed_ = false;
};
