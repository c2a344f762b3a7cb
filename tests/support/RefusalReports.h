#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// Whether the system under the tests reports a datagram refused by its
// receiver (ICMP port unreachable) on the sender's next receive. Linux does
// with IP_RECVERR and Windows does by default; Wine, which runs the Windows
// build here, passes no ICMP error on to a UDP socket at all.
inline bool SystemReportsRefusals()
{
#ifdef _WIN32
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr;
#else
    return true;
#endif
}
