/*
 * Queues work before telling the window, and counts runs inside blocking waits.
 */
#include "WindowHandOff.h"

void WindowHandOff::Queue(IdHandOff &handOff)
{
    queue_.Queue(handOff);
    WorkQueued();
}

void WindowHandOff::Service()
{
    ++blockingWaits_;
    queue_.RunPending();
    --blockingWaits_;
}
