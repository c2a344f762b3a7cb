#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Gives a top-level window its designed outer size as far as the window
// manager's frame allows, never cutting off a child, and centres it on the
// screen when it is first shown. The frame is only known once the window
// manager has decorated the window, so the placement is redone then.
class FormPlacement : public QObject {
public:
    FormPlacement(QWidget *window, QSize outerSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *window_;
    QSize outerSize_;
    QSize placedMargins_{-1, -1};
    bool shown_ = false;
    int adjustmentsLeft_ = 4;
};
