#pragma once

#include "../core/form/WindowHandOff.h"

#include <QObject>
#include <QSocketNotifier>

// The window's hand-off on Qt: the event loop watches the queue's handle, so
// every loop of the window thread runs the work (its own, a modal box's, an
// explicit event pass).
class UiSynchronizer : public QObject, public WindowHandOff {
    Q_OBJECT
public:
    // Must be created on the window thread.
    UiSynchronizer();

private:
    QSocketNotifier notifier_;
};
