#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

// Whether the Windows build runs under Wine, whose sockets are the host's
// with some of Windows' behaviour missing.
inline bool RunningUnderWine()
{
#ifdef _WIN32
    return ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
#else
    return false;
#endif
}
