/*
 * Runs pending hand-offs when the event loop finds the queue's handle readable.
 */
#include "UiSynchronizer.h"

UiSynchronizer::UiSynchronizer() : notifier_(Handle(), QSocketNotifier::Read)
{
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { RunPending(); });
}
