/*
 * Measures how long work queued to another thread's event loop waits before it runs.
 */
#include "UiProbe.h"

#include "Clock.h"

#include <QMetaObject>

#include <future>

UiProbe::UiProbe(QObject *target) : target_(target)
{
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

UiProbe::~UiProbe()
{
    Stop();
}

Samples UiProbe::Stop()
{
    // False on a second call, so the destructor can follow an explicit Stop.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    return latencies_;
}

void UiProbe::Run(std::stop_token stop)
{
    while (!stop.stop_requested()) {
        // Shared with the queued call, which may still run after the wait below has given up.
        auto ran = std::make_shared<std::promise<BenchClock::time_point>>();
        std::future<BenchClock::time_point> at = ran->get_future();
        const auto posted = BenchClock::now();
        QMetaObject::invokeMethod(
            target_, [ran] { ran->set_value(BenchClock::now()); }, Qt::QueuedConnection);
        double ms = at.wait_for(std::chrono::seconds(2)) == std::future_status::ready
                        ? MicrosecondsBetween(posted, at.get()) / 1000.0
                        : 2000.0;
        {
            std::lock_guard lock(mutex_);
            latencies_.Add(ms);
        }
        // The pause follows the wait, so after a 50 ms probe the next is posted about 70 ms later.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
