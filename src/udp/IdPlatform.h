#pragma once

// Everything the UDP components need from the system that differs between
// BSD sockets and Windows Sockets. The components themselves are written once
// against these names.

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

using IdNativeSocket = SOCKET;
inline constexpr IdNativeSocket IdNoSocket = INVALID_SOCKET;
using IdPollEntry = WSAPOLLFD;

inline constexpr int IdSendFlags = 0;
inline constexpr int IdShutdownBoth = SD_BOTH;
inline constexpr int IdErrorInterrupted = WSAEINTR;
inline constexpr int IdErrorWouldBlock = WSAEWOULDBLOCK;

inline int IdLastError() { return WSAGetLastError(); }
inline int IdPoll(IdPollEntry *entries, std::size_t count, int timeoutMs)
{
    return WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}
inline void IdCloseSocket(IdNativeSocket s) { ::closesocket(s); }

inline std::string IdErrorText(int error)
{
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
        --n;
    return n > 0 ? std::string(text, n) : "Winsock error " + std::to_string(error);
}

// Winsock counts its users: every object that makes socket calls holds one of
// these, so the library is up exactly as long as something needs it.
class IdSocketsSession {
public:
    IdSocketsSession()
    {
        WSADATA data;
        error_ = WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~IdSocketsSession()
    {
        if (error_ == 0)
            WSACleanup();
    }
    IdSocketsSession(const IdSocketsSession &) = delete;
    IdSocketsSession &operator=(const IdSocketsSession &) = delete;
    // Zero, or why Winsock could not be started; the next socket call fails then.
    int Error() const { return error_; }

private:
    int error_;
};

// A datagram socket that child processes do not inherit.
inline IdNativeSocket IdOpenDatagramSocket()
{
    return WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

// Windows lets a later socket take over a bound port unless this one claims it
// exclusively; BSD sockets refuse a second bind without being asked.
inline int IdClaimPortExclusively(IdNativeSocket s)
{
    BOOL on = TRUE;
    return ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on), sizeof on);
}

// Receives one datagram into `buffer`. Returns its length, -1 with the error in
// IdLastError(), or a value above `capacity` when the datagram did not fit: the
// rest of it is then lost, and its true length is not known.
inline long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    int len = sizeof from;
    int got = ::recvfrom(s, static_cast<char *>(buffer), static_cast<int>(capacity), 0,
                         reinterpret_cast<sockaddr *>(&from), &len);
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE)
        return static_cast<long long>(capacity) + 1;
    return got;
}

// The same, but only for a datagram already queued: -1 with IdErrorWouldBlock
// in IdLastError() when there is none.
inline long long IdReceiveQueuedDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    WSAPOLLFD entry{};
    entry.fd = s;
    entry.events = POLLRDNORM;
    int ready = WSAPoll(&entry, 1, 0);
    if (ready <= 0) {
        if (ready == 0)
            WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    return IdReceiveDatagram(s, buffer, capacity, from);
}

// Windows reports a refusal of an earlier datagram (ICMP port unreachable)
// as the failure of the next recvfrom by itself (WSAECONNRESET), so a wait
// that shows an error on the socket is answered by receiving.
inline constexpr short IdQueuedErrorEvents = 0;
inline int IdEnableRefusalReports(IdNativeSocket) { return 0; }
inline int IdTakeQueuedRefusal(IdNativeSocket) { return 0; }
inline void IdDropQueuedError(IdNativeSocket) {}

// True for every text the system's address parser takes as an IPv4 number,
// in any of its old forms ("127.1", "0x7f.0.0.1").
inline bool IdIsNumericHostText(const char *text)
{
    sockaddr_in sa{};
    int len = sizeof sa;
    return WSAStringToAddressA(const_cast<char *>(text), AF_INET, nullptr, reinterpret_cast<sockaddr *>(&sa), &len)
           == 0;
}

// The name service's entry for a host name, in its own order of addresses.
// Winsock keeps the entry per thread, so gethostbyname is safe here.
class IdHostEntryLookup {
public:
    const hostent *Find(const char *name) { return ::gethostbyname(name); }

private:
    IdSocketsSession session_;
};

// The wake-up: a loopback datagram socket connected to itself, so it waits in
// WSAPoll beside the real sockets. Being connected, it takes datagrams from
// itself only.
inline IdNativeSocket IdOpenWake()
{
    IdNativeSocket s = IdOpenDatagramSocket();
    if (s == IdNoSocket)
        return s;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof self;
    u_long nonBlocking = 1;
    if (::bind(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&self), &len) != 0
        || ::connect(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
        || ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        int error = WSAGetLastError();
        ::closesocket(s);
        WSASetLastError(error);
        return IdNoSocket;
    }
    return s;
}
// A full buffer fails the send but leaves the socket readable, which is all a wake-up needs.
inline void IdSignalWake(IdNativeSocket s) { ::send(s, "", 1, 0); }
inline bool IdDrainWake(IdNativeSocket s)
{
    char byte;
    bool any = false;
    while (::recv(s, &byte, 1, 0) == 1)
        any = true;
    return any;
}

#else

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using IdNativeSocket = int;
inline constexpr IdNativeSocket IdNoSocket = -1;
using IdPollEntry = pollfd;

inline constexpr int IdSendFlags = MSG_NOSIGNAL;
inline constexpr int IdShutdownBoth = SHUT_RDWR;
inline constexpr int IdErrorInterrupted = EINTR;
inline constexpr int IdErrorWouldBlock = EAGAIN;

inline int IdLastError() { return errno; }
inline int IdPoll(IdPollEntry *entries, std::size_t count, int timeoutMs)
{
    return ::poll(entries, count, timeoutMs);
}
inline void IdCloseSocket(IdNativeSocket s) { ::close(s); }
inline std::string IdErrorText(int error) { return std::strerror(error); }

// BSD sockets need no start-up.
class IdSocketsSession {
public:
    int Error() const { return 0; }
};

inline IdNativeSocket IdOpenDatagramSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP); }

// Without SO_REUSEADDR/SO_REUSEPORT a second bind to the port is refused already.
inline int IdClaimPortExclusively(IdNativeSocket) { return 0; }

inline long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    socklen_t len = sizeof from;
    // MSG_TRUNC makes the kernel report the datagram's real length.
    return ::recvfrom(s, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &len);
}

inline long long IdReceiveQueuedDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    socklen_t len = sizeof from;
    return ::recvfrom(s, buffer, capacity, MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &len);
}

// Linux reports ICMP errors on an unconnected UDP socket only with
// IP_RECVERR, as a pending socket error plus an entry in the socket's error
// queue; a wait shows them as POLLERR, apart from the datagrams. An entry left
// queued would make every later wait return at once.
inline constexpr short IdQueuedErrorEvents = POLLERR;
inline int IdEnableRefusalReports(IdNativeSocket s)
{
    int on = 1;
    return ::setsockopt(s, SOL_IP, IP_RECVERR, &on, sizeof on);
}

// The error of the oldest refusal queued on the socket, dropping other
// queued errors; else a bare pending error (reading it clears it, so the next
// wait does not wake for it again); else 0.
inline int IdTakeQueuedRefusal(IdNativeSocket s)
{
    for (;;) {
        char data[1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in))];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno != 0)
                return static_cast<int>(error.ee_errno);
        }
    }
    int pending = 0;
    socklen_t len = sizeof pending;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &pending, &len) == 0)
        return pending;
    return 0;
}

// Drops the queued copy of an error that a failed receive has already reported.
inline void IdDropQueuedError(IdNativeSocket s)
{
    char data[1];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    ::recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
}

inline bool IdIsNumericHostText(const char *text)
{
    in_addr numeric{};
    return ::inet_aton(text, &numeric) != 0;
}

// The name service's entry for a host name, in its own order of addresses
// (getaddrinfo would re-sort them by its own preferences).
class IdHostEntryLookup {
public:
    const hostent *Find(const char *name)
    {
        hostent *found = nullptr;
        int error = 0;
        int rc;
        while ((rc = ::gethostbyname_r(name, &entry_, scratch_.data(), scratch_.size(), &found, &error)) == ERANGE
               && scratch_.size() < (1u << 20))
            scratch_.resize(scratch_.size() * 2);
        return rc == 0 ? found : nullptr;
    }

private:
    hostent entry_{};
    std::vector<char> scratch_ = std::vector<char>(2048);
};

inline IdNativeSocket IdOpenWake() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
inline void IdSignalWake(IdNativeSocket s)
{
    std::uint64_t one = 1;
    // Only fails when the counter is saturated, which still leaves it readable.
    [[maybe_unused]] auto rc = ::write(s, &one, sizeof one);
}
inline bool IdDrainWake(IdNativeSocket s)
{
    std::uint64_t count = 0;
    return ::read(s, &count, sizeof count) == sizeof count;
}

#endif
