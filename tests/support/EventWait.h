#pragma once

#include <QCoreApplication>

#include <chrono>

// Processes the window thread's events until `done` holds, for at most five seconds.
template <typename Condition>
bool processEventsUntil(Condition done)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
