/*
 * Holds one wake-up handle from construction to destruction and passes signalling and draining to
 * the platform layer; failure to open it throws.
 */
#include "IdWakeEvent.h"

#include "IdException.h"
#include "IdPlatformWake.h"

IdWakeEvent::IdWakeEvent() : handle_(IdOpenWake())
{
    if (handle_ == IdNoSocket)
        throw EIdSocketError("wake-up", session_.Error() ? session_.Error() : IdLastError());
}

IdWakeEvent::~IdWakeEvent()
{
    IdCloseSocket(handle_);
}

void IdWakeEvent::Signal()
{
    IdSignalWake(handle_);
}

bool IdWakeEvent::Reset()
{
    return IdDrainWake(handle_);
}
