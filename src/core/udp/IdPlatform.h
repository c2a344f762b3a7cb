#pragma once

// Everything the core needs from the system that differs between Linux and
// Windows: BSD sockets or Windows Sockets, and the system's CP949 converter.
// The core is written once against these names; IdPlatformPosix.cpp and
// IdPlatformWin32.cpp implement them, and no other file of the core includes
// a system header of one platform only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>

using IdNativeSocket = SOCKET;
inline constexpr IdNativeSocket IdNoSocket = INVALID_SOCKET;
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
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

using IdNativeSocket = int;
inline constexpr IdNativeSocket IdNoSocket = -1;
using IdPollEntry = pollfd;

inline constexpr int IdShutdownBoth = SHUT_RDWR;
inline constexpr int IdErrorInterrupted = EINTR;
inline constexpr int IdErrorWouldBlock = EAGAIN;
// Linux reports ICMP errors on an unconnected UDP socket only with
// IP_RECVERR, as a pending socket error plus an entry in the socket's error
// queue; a wait shows them as POLLERR, apart from the datagrams.
inline constexpr short IdQueuedErrorEvents = POLLERR;
#endif

int IdLastError();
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
void IdCloseSocket(IdNativeSocket s);
std::string IdErrorText(int error);

// Winsock counts its users: every object that makes socket calls holds one of
// these, so the library is up exactly as long as something needs it. BSD
// sockets need no start-up.
class IdSocketsSession {
public:
    IdSocketsSession();
    ~IdSocketsSession();
    IdSocketsSession(const IdSocketsSession &) = delete;
    IdSocketsSession &operator=(const IdSocketsSession &) = delete;
    // Zero, or why the socket library could not be started; the next socket call fails then.
    int Error() const { return error_; }

private:
    int error_ = 0;
};

// A datagram socket that child processes do not inherit.
IdNativeSocket IdOpenDatagramSocket();

// Windows lets a later socket take over a bound port unless this one claims
// it exclusively (SO_EXCLUSIVEADDRUSE); BSD sockets without SO_REUSEADDR or
// SO_REUSEPORT refuse a second bind without being asked.
int IdClaimPortExclusively(IdNativeSocket s);

// Receives one datagram into `buffer`. Returns its length, -1 with the error
// in IdLastError(), or a value above `capacity` when the datagram did not fit
// (it is then consumed; Windows does not tell its true length).
long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from);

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

// From now on datagrams received on `s` tell the local address they were
// sent to (IP_PKTINFO).
int IdReportDestinations(IdNativeSocket s);
// Takes the datagrams already queued on `s`, at most `count` (and
// IdMaxDatagramBatch), without waiting: in one call on Linux (recvmmsg), one
// by one on Windows. Returns how many slots it filled, or -1 with the error
// in IdLastError(), IdErrorWouldBlock when none was queued.
long long IdReceiveQueuedDatagrams(IdNativeSocket s, IdDatagramSlot *slots, std::size_t count);
// Sends one datagram to `to` from the local address `from` (host byte order;
// 0: the system's choice) at the socket's own port. Returns the bytes sent,
// or -1 with the error in IdLastError().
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

// True for every text the system's address parser takes as an IPv4 number,
// in any of its old forms ("127.1", "0x7f.0.0.1").
bool IdIsNumericHostText(const char *text);

// The name service's entry for a host name, in its own order of addresses
// (getaddrinfo would re-sort them by its own preferences). Valid until the
// next Find or the object's end.
class IdHostEntryLookup {
public:
    const hostent *Find(const char *name);

private:
    IdSocketsSession session_;
    hostent entry_{};
    std::vector<char> scratch_ = std::vector<char>(2048);
};

// The wake-up: a handle that waits in IdPoll beside the sockets. An eventfd
// on Linux; on Windows a loopback datagram socket connected to itself, which
// takes datagrams from itself only.
IdNativeSocket IdOpenWake();
void IdSignalWake(IdNativeSocket s);
// Clears every signal given so far; returns whether there was any.
bool IdDrainWake(IdNativeSocket s);

// The system's CP949 converter (glibc iconv, or Windows' code page 949),
// asked about one two-byte character at a time. Only the code-page table is
// built with it.
class IdCp949Converter {
public:
    IdCp949Converter();
    ~IdCp949Converter();
    IdCp949Converter(const IdCp949Converter &) = delete;
    IdCp949Converter &operator=(const IdCp949Converter &) = delete;

    // The one UTF-16 unit the system gives for exactly these two bytes, or
    // 0 when it gives an error, nothing, or more than one unit.
    char16_t DecodePair(unsigned char lead, unsigned char trail);

private:
    void *handle_;
};
