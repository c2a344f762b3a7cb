#pragma once

#include "X11FrameExtents.h"

#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

// The placement's course, apart from any window: where it stands, what has
// just happened to its window, and what it does next. Written out so that
// its end can be checked without a window manager.
namespace Placement {

enum class Phase { Hidden, AwaitingFrame, Done };

enum class Happening {
    Shown,
    StateChanged,  // maximised, minimised, full screen, or back to normal
    Resized,
    FrameMayBeKnown,  // moved, activated, exposed, or the window manager told its frame
};

struct Seen {
    Happening what;
    bool normalState = true;  // StateChanged: neither maximised, minimised nor full screen
    bool sizeAsked = true;  // Resized: the size is the one last asked for
};

struct Step {
    Phase next;
    bool start = false;  // watch for the frame, and place the window without one
    std::optional<QMarginsF> placeAt = std::nullopt;  // place the window within this frame
};

// A frame the window manager could really have given; half-applied
// geometry while it works gives nonsense.
bool SaneFrame(QMarginsF frame);

// frame() says what the frame is known to be now; it is asked only while the
// placement waits for it.
Step Next(Phase now, Seen seen, const std::function<std::optional<QMarginsF>()> &frame);

}  // namespace Placement

// Gives a top-level window its designed outer size, frame included, and
// centres it on the screen's work area, once: as soon as the frame is
// known. On a work area too small for it the window is no larger than the
// work area where the controls leave room, and its top-left corner, where
// the title bar is, stays on the work area. The client area never shrinks
// below the controls. From the first change the user or the window manager
// makes on their own (maximising, a size we did not ask for) the window is
// theirs and is left alone. Everything is reckoned in Qt's logical pixels,
// the frame included, at any scale.
class FormPlacement : public QObject {
public:
    FormPlacement(QWidget *window, QSize outerSize);
    ~FormPlacement() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool asked(QSize size) const;
    void advance(Placement::Seen seen);
    void start();
    std::optional<QMarginsF> knownFrame() const;
    void checkFrame();
    void finish();
    QRectF target(QMarginsF margins) const;
    void place(QMarginsF margins);

    QWidget *window_;
    QSize outerSize_;
    QSize minimumClient_;
    Placement::Phase phase_ = Placement::Phase::Hidden;
    std::unique_ptr<X11FrameExtents> extents_;
    QSize requestedClient_;
};
