#pragma once

// Sets what IdLastError() reports next, for a test that stands in for a
// failing system call.
#ifdef _WIN32
#include <winsock2.h>

inline void SetLastSocketError(int error)
{
    WSASetLastError(error);
}
#else
#include <cerrno>

inline void SetLastSocketError(int error)
{
    errno = error;
}
#endif
