#pragma once

#include "Clock.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// Shows a top-level window and waits, at most 5 s, until the screen shows it.
// On the window thread.
inline bool ShowAndWaitExposed(QWidget &window)
{
    window.show();
    auto until = BenchClock::now() + std::chrono::seconds(5);
    while (BenchClock::now() < until) {
        if (window.windowHandle() && window.windowHandle()->isExposed())
            return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return false;
}
