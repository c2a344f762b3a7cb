#pragma once

#include "X11FrameExtents.h"

#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QSize>

#include <memory>
#include <optional>

class QWidget;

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
    enum class Phase { Hidden, AwaitingFrame, Done };

    bool asked(QSize size) const;
    void start();
    std::optional<QMarginsF> knownFrame() const;
    void checkFrame();
    void finish();
    QRectF target(QMarginsF margins) const;
    void place(QMarginsF margins);

    QWidget *window_;
    QSize outerSize_;
    QSize minimumClient_;
    Phase phase_ = Phase::Hidden;
    std::unique_ptr<X11FrameExtents> extents_;
    QSize requestedClient_;
};
