#pragma once

// What the core's own headers need from the system, with no system header:
// the handle of a socket or wake-up, the socket library's session, errors,
// and one datagram of a batch receive. A header that a window includes
// includes this one only, so no window compiles a socket header.
//
// Every difference between Linux and Windows in the core sits in a few
// headers, split by concern so that each file compiles only the system
// headers it uses: this one, IdPlatformSockets.h, IdPlatformWake.h,
// IdPlatformNameLookup.h and IdPlatformThreads.h, implemented by
// IdPlatformPosix.cpp and IdPlatformWin32.cpp; and the code page's converter
// beside the CP949 table,
// exchange/Cp949Converter.h with Cp949ConverterPosix.cpp and
// Cp949ConverterWin32.cpp. No other file of the core includes a header of
// one system only.

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32
// Winsock's SOCKET (UINT_PTR) and INVALID_SOCKET, without <winsock2.h>:
// IdPlatformSockets.h checks that they agree.
using IdNativeSocket = std::uintptr_t;
inline constexpr IdNativeSocket IdNoSocket = ~IdNativeSocket(0);
#else
using IdNativeSocket = int;
inline constexpr IdNativeSocket IdNoSocket = -1;
#endif

int IdLastError();
void IdCloseSocket(IdNativeSocket s);
std::string IdErrorText(int error);

// Winsock counts its users: every object that makes socket calls holds one of
// these, so the library is up exactly as long as something needs it. BSD
// sockets need no start-up.
class IdSocketsSession {
public:
    IdSocketsSession();
    // Defined with the platform: Windows' ends the session.
    ~IdSocketsSession();  // NOLINT(performance-trivially-destructible)
    IdSocketsSession(const IdSocketsSession &) = delete;
    IdSocketsSession &operator=(const IdSocketsSession &) = delete;
    // Zero, or why the socket library could not be started; the next socket call fails then.
    int Error() const { return error_; }

private:
    int error_ = 0;
};

// One datagram of a batch receive: the caller's buffer, and what came in it.
struct IdDatagramSlot {
    char *buffer = nullptr;
    std::size_t capacity = 0;
    // Set by the receive, addresses and port in host byte order. A length
    // above `capacity` marks a datagram that did not fit and was dropped.
    std::size_t length = 0;
    std::uint32_t fromAddress = 0;
    std::uint16_t fromPort = 0;
    // The local address the datagram was sent to, or 0 where the system did
    // not tell it (no IdReportDestinations, or a broadcast or multicast
    // destination, which no answer can leave from).
    std::uint32_t toAddress = 0;
};

// The most slots one IdReceiveQueuedDatagrams call fills.
inline constexpr std::size_t IdMaxDatagramBatch = 32;
