#pragma once

#include <QCoreApplication>

#include <chrono>

// Processes the window thread's events until `done` holds, for at most `limit`.
template <typename Condition>
bool processEventsUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(5))
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
