#include "UiSynchronizer.h"

UiSynchronizer::UiSynchronizer() : notifier_(queue_.Handle(), QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, &UiSynchronizer::RunPending);
}

void UiSynchronizer::Service()
{
    ++blockingWaits_;
    queue_.RunPending();
    --blockingWaits_;
}
