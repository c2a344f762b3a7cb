#pragma once

#include "Samples.h"

#include <QObject>

#include <mutex>
#include <thread>

// Tells whether a window thread stays responsive: from its own thread it
// posts a small piece of work to `target` every 20 ms and records, in
// milliseconds, how long each took to run. A probe not run within 2 s counts
// as 2000 ms.
class UiProbe {
public:
    explicit UiProbe(QObject *target);
    ~UiProbe();
    UiProbe(const UiProbe &) = delete;
    UiProbe &operator=(const UiProbe &) = delete;

    // Ends the probing and returns what it saw.
    Samples Stop();

private:
    void Run(std::stop_token stop);

    QObject *target_;
    std::mutex mutex_;
    Samples latencies_;
    std::jthread thread_;
};
