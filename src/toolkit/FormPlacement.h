#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

// Gives a top-level window its designed outer size as far as the window
// manager's frame allows, never cutting off a child, and centres it on the
// screen when it is first shown. The frame is only known once the window
// manager has decorated the window, which may come late and without any
// event, so the margins are watched for a short while after the first show
// and again whenever the window turns out to have a new frame.
class FormPlacement : public QObject {
public:
    FormPlacement(QWidget *window, QSize outerSize);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startWatch();
    static bool sane(QSize margins);
    void checkFrame();
    QRect target(QSize margins) const;
    void place(QSize margins);

    QWidget *window_;
    QSize outerSize_;
    QTimer watch_;
    int checksLeft_ = 0;
    int settled_ = 0;
    QSize placedMargins_;
    bool shown_ = false;
};
