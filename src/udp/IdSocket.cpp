#include "IdSocket.h"

#include "IdException.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#if defined(__linux__)
#include <linux/errqueue.h>
#endif

std::string IdPeer::AddressText() const
{
    in_addr a{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::uint16_t IdCheckPort(long long port)
{
    if (port < 0 || port > 65535)
        throw EIdException("port out of range: " + std::to_string(port));
    return static_cast<std::uint16_t>(port);
}

IdUdpSocket::IdUdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
{
    if (fd_ < 0)
        throw EIdSocketError("socket", errno);
}

IdUdpSocket::~IdUdpSocket()
{
    ::close(fd_);
}

void IdUdpSocket::Bind(in_addr_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        throw EIdCouldNotBindSocket(EIdSocketError("bind", errno).what());
}

void IdUdpSocket::SetBroadcast(bool enabled)
{
    int on = enabled ? 1 : 0;
    if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        throw EIdSocketError("setsockopt", errno);
}

IdPeer IdUdpSocket::LocalAddress() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        throw EIdSocketError("getsockname", errno);
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

void IdUdpSocket::SendTo(const IdPeer &to, const void *data, std::size_t size)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(to.address);
    sa.sin_port = htons(to.port);
    if (reportsRefusals_) {
        // A refusal is the next receive's to report, not this send's.
        int pending = 0;
        socklen_t len = sizeof pending;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &len);
    }
    ssize_t sent;
    do
        sent = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&sa), sizeof sa);
    while (sent < 0 && errno == EINTR);
    if (sent < 0)
        throw EIdSocketError("sendto", errno);
    if (static_cast<std::size_t>(sent) != size)
        throw EIdPartialSend("sendto sent " + std::to_string(sent) + " of " + std::to_string(size) + " bytes");
}

std::size_t IdUdpSocket::ReceiveFrom(void *buffer, std::size_t capacity, IdPeer &from)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t got;
    // MSG_TRUNC makes the kernel report the datagram's real length.
    do
        got = ::recvfrom(fd_, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(&sa), &len);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        const int error = errno;
        // The failure has reported the refusal; its queued copy must not fail another receive.
        dropQueuedError();
        throw EIdSocketError("recvfrom", error);
    }
    if (static_cast<std::size_t>(got) > capacity)
        throw EIdPacketTooLarge("datagram of " + std::to_string(got) + " bytes exceeds buffer of "
                                + std::to_string(capacity));
    from = {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
    return static_cast<std::size_t>(got);
}

void IdUdpSocket::Shutdown()
{
    // An unconnected UDP socket answers ENOTCONN but still wakes its waiters.
    ::shutdown(fd_, SHUT_RDWR);
}

// Linux reports ICMP errors on an unconnected UDP socket only with
// IP_RECVERR, as a pending socket error plus an entry in the socket's error
// queue; an entry left queued would make every later wait return at once.
#if defined(__linux__)
void IdUdpSocket::ReportRefusals()
{
    int on = 1;
    if (::setsockopt(fd_, SOL_IP, IP_RECVERR, &on, sizeof on) != 0)
        throw EIdSocketError("setsockopt", errno);
    reportsRefusals_ = true;
}

void IdUdpSocket::ThrowQueuedRefusal()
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
        if (::recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno != 0)
                throw EIdSocketError("recvfrom", static_cast<int>(error.ee_errno));
        }
    }
    // Nothing queued: a bare pending error still fails this receive, and
    // reading it clears it so the next wait does not wake for it again.
    int pending = 0;
    socklen_t len = sizeof pending;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &len) == 0 && pending != 0)
        throw EIdSocketError("recvfrom", pending);
}

void IdUdpSocket::dropQueuedError()
{
    if (!reportsRefusals_)
        return;
    char data[1];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    ::recvmsg(fd_, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
}
#else
// Windows reports a refusal as the failure of the next recvfrom by itself.
void IdUdpSocket::ReportRefusals() {}
void IdUdpSocket::ThrowQueuedRefusal() {}
void IdUdpSocket::dropQueuedError() {}
#endif
