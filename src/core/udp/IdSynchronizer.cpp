/*
 * Wraps a plain function in a hand-off of its own and passes it to the virtual Queue.
 */
#include "IdSynchronizer.h"

namespace {

class FunctionHandOff : public IdHandOff {
public:
    explicit FunctionHandOff(std::function<void()> work) : work_(std::move(work)) {}
    void Run() override { work_(); }

private:
    std::function<void()> work_;
};

} // namespace

std::shared_ptr<IdHandOff> IdSynchronizer::Queue(std::function<void()> work)
{
    auto handOff = std::make_shared<FunctionHandOff>(std::move(work));
    // From here the hand-off owns itself, so a failed Queue must break the cycle or it would never
    // be freed.
    handOff->ticket.keepAlive = handOff;
    try {
        Queue(*handOff);
    } catch (...) {
        handOff->ticket.keepAlive.reset();
        throw;
    }
    return handOff;
}
