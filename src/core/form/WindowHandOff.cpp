#include "WindowHandOff.h"

std::shared_ptr<IdHandOff> WindowHandOff::Queue(std::function<void()> work)
{
    std::shared_ptr<IdHandOff> handOff = queue_.Queue(std::move(work));
    WorkQueued();
    return handOff;
}

void WindowHandOff::Service()
{
    ++blockingWaits_;
    queue_.RunPending();
    --blockingWaits_;
}
