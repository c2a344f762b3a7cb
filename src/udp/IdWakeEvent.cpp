#include "IdWakeEvent.h"

#include "IdException.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

IdWakeEvent::IdWakeEvent() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (fd_ < 0)
        throw EIdSocketError("eventfd", errno);
}

IdWakeEvent::~IdWakeEvent()
{
    ::close(fd_);
}

void IdWakeEvent::Signal()
{
    std::uint64_t one = 1;
    // Only fails when the counter is saturated, which still leaves it readable.
    [[maybe_unused]] auto rc = ::write(fd_, &one, sizeof one);
}

bool IdWakeEvent::Reset()
{
    std::uint64_t count = 0;
    return ::read(fd_, &count, sizeof count) == sizeof count;
}
