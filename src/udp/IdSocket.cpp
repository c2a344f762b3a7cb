#include "IdSocket.h"

#include "IdException.h"

#include <arpa/inet.h>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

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
    if (got < 0)
        throw EIdSocketError("recvfrom", errno);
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
