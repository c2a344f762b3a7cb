#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class QWindow;

// The frame a window manager's _NET_FRAME_EXTENTS gives: four CARDINALs in
// the order left, right, top, bottom. Anything else, or a side no screen
// could hold, is no frame.
std::optional<QMargins> FrameFromExtents(std::span<const std::uint32_t> leftRightTopBottom);

// The frame an X11 window manager has put around one window, as it says in
// the window's _NET_FRAME_EXTENTS, and a call whenever it says so anew. Qt
// itself reads that property only after the window was moved or resized,
// and a window manager may frame a window without doing either. Elsewhere
// (Wayland, no X11 support built in) nothing is ever known or called.
class X11FrameExtents : public QAbstractNativeEventFilter {
public:
    X11FrameExtents(QWindow *window, std::function<void()> changed);
    ~X11FrameExtents() override;
    X11FrameExtents(const X11FrameExtents &) = delete;
    X11FrameExtents &operator=(const X11FrameExtents &) = delete;

    // In the screen's pixels, as the window manager counts them.
    std::optional<QMargins> Read() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    std::uintptr_t windowId_;
    std::function<void()> changed_;
    void *connection_ = nullptr;  // xcb_connection_t, when on X11
    std::uint32_t atom_ = 0;
};
