#pragma once

// Sockets: BSD sockets or Windows Sockets, and the wait for readiness.

#include "IdPlatform.h"

#include <cstddef>
#include <cstdint>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

#include <type_traits>

static_assert(std::is_same_v<IdNativeSocket, SOCKET>);
static_assert(IdNoSocket == INVALID_SOCKET);

using IdPollEntry = WSAPOLLFD;

inline constexpr int IdShutdownBoth = SD_BOTH;
inline constexpr int IdErrorInterrupted = WSAEINTR;
inline constexpr int IdErrorWouldBlock = WSAEWOULDBLOCK;
// Windows reports a refusal of an earlier datagram (ICMP port unreachable)
// as the failure of the next recvfrom (WSAECONNRESET), so a wait that shows
// an error on the socket is answered by receiving.
inline constexpr short IdQueuedErrorEvents = 0;
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

using IdPollEntry = pollfd;

inline constexpr int IdShutdownBoth = SHUT_RDWR;
inline constexpr int IdErrorInterrupted = EINTR;
inline constexpr int IdErrorWouldBlock = EAGAIN;
// Linux reports ICMP errors on an unconnected UDP socket only with
// IP_RECVERR, as a pending socket error plus an entry in the socket's error
// queue; a wait shows them as POLLERR, apart from the datagrams.
inline constexpr short IdQueuedErrorEvents = POLLERR;
#endif

// Whether a failed receive concerns one datagram only: the refusal of an
// earlier one by its receiver (ICMP unreachable, reported late), or the one
// at hand being too large. The socket works on after it, unlike after any
// other failure, which the system is likely to report again.
bool IdIsPassingReceiveError(int error);
int IdPoll(IdPollEntry *entries, std::size_t count, int timeoutMs);

// A wait entry for `s` becoming readable.
inline IdPollEntry IdReadable(IdNativeSocket s)
{
    IdPollEntry entry{};
    entry.fd = s;
    entry.events = POLLIN;
    return entry;
}

// A datagram socket that child processes do not inherit. On Windows it does
// not block (see IdSendDatagram and IdReceiveQueuedDatagrams).
IdNativeSocket IdOpenDatagramSocket();

// Windows lets a later socket take over a bound port unless this one claims
// it exclusively (SO_EXCLUSIVEADDRUSE); BSD sockets without SO_REUSEADDR or
// SO_REUSEPORT refuse a second bind without being asked.
int IdClaimPortExclusively(IdNativeSocket s);

// Receives one datagram into `buffer`. Returns its length, -1 with the error
// in IdLastError(), or a value above `capacity` when the datagram did not fit
// (it is then consumed; Windows does not tell its true length).
long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from);

// From now on datagrams received on `s` tell the local address they were
// sent to (IP_PKTINFO).
int IdReportDestinations(IdNativeSocket s);
// Takes the datagrams already queued on `s`, at most `count` (and
// IdMaxDatagramBatch), without waiting: in one call on Linux (recvmmsg), one
// by one on Windows. Returns how many slots it filled, or -1 with the error
// in IdLastError(), IdErrorWouldBlock when none was queued.
long long IdReceiveQueuedDatagrams(IdNativeSocket s, IdDatagramSlot *slots, std::size_t count);
// Sends one datagram to `to` from the local address `from` (host byte order;
// 0: the system's choice) at the socket's own port, waiting for room in a
// full send buffer. Returns the bytes sent, or -1 with the error in
// IdLastError().
long long IdSendDatagram(IdNativeSocket s, const void *data, std::size_t size, const sockaddr_in &to,
                         std::uint32_t from);

// Refusals of earlier datagrams: switched on (a no-op where the system
// reports them anyway); taken from the error queue, giving the oldest
// refusal's error or a bare pending error, else 0, and clearing them so the
// next wait does not wake for them again; or, once a failed receive has
// reported one, its queued copy dropped. Before a send the pending error is
// cleared, so a refusal is the next receive's to report, as on Windows,
// where all of these are no-ops.
int IdEnableRefusalReports(IdNativeSocket s);
int IdTakeQueuedRefusal(IdNativeSocket s);
void IdDropQueuedError(IdNativeSocket s);
void IdClearPendingError(IdNativeSocket s);
