#pragma once

#include "Wine.h"

// Whether the system under the tests reports a datagram refused by its
// receiver (ICMP port unreachable) on the sender's next receive. Linux does
// with IP_RECVERR and Windows does by default; Wine, which runs the Windows
// build here, passes no ICMP error on to a UDP socket at all.
inline bool SystemReportsRefusals()
{
    return !RunningUnderWine();
}
