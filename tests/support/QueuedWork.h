#pragma once

#include "../../src/core/udp/IdSynchronizer.h"

#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <utility>

// A function as a hand-off, for tests that hand work over now and then
// instead of keeping one hand-off to use again as the program does.
class FunctionHandOff : public IdHandOff {
public:
    explicit FunctionHandOff(std::function<void()> work) : work_(std::move(work)) {}
    void Run() override { work_(); }

private:
    std::function<void()> work_;
};

// Hands `work` over to `synchronizer` in a hand-off of its own. The caller
// keeps the hand-off until it has awaited it or the queue is gone: the
// queue refers to it until then.
inline std::shared_ptr<IdHandOff> QueueWork(IdSynchronizer &synchronizer, std::function<void()> work)
{
    auto handOff = std::make_shared<FunctionHandOff>(std::move(work));
    synchronizer.Queue(*handOff);
    return handOff;
}

// As the listener does, from a thread of its own: hands `work` over and
// awaits it. The future gives what Await returned, or rethrows what it threw.
inline std::future<bool> HandOverFromAnotherThread(IdSynchronizer &synchronizer, std::function<void()> work,
                                                   std::stop_token stop)
{
    return std::async(std::launch::async, [&synchronizer, work = std::move(work), stop = std::move(stop)] {
        auto handOff = QueueWork(synchronizer, work);
        return synchronizer.Await(*handOff, stop);
    });
}
