#pragma once

#include "X11FrameExtents.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

class QWidget;

// Gives a top-level window its designed outer size, frame included, and
// centres it on the screen, once: as soon as the frame is known. The
// client area never shrinks below the controls. From the first change the
// user or the window manager makes on their own (maximising, a size we did
// not ask for) the window is theirs and is left alone.
class FormPlacement : public QObject {
public:
    FormPlacement(QWidget *window, QSize outerSize);
    ~FormPlacement() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Phase { Hidden, AwaitingFrame, Done };

    void start();
    std::optional<QMargins> knownFrame() const;
    void checkFrame();
    void finish();
    QRect target(QMargins margins) const;
    void place(QMargins margins);

    QWidget *window_;
    QSize outerSize_;
    QSize minimumClient_;
    Phase phase_ = Phase::Hidden;
    std::unique_ptr<X11FrameExtents> extents_;
    QSize requestedClient_;
};
