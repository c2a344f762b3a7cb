#include "IdSocket.h"

#include "IdException.h"
#include "IdPlatformSockets.h"

#include <optional>

namespace {

sockaddr_in toAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

}  // namespace

std::string IdPeer::AddressText() const
{
    // Written out here rather than by inet_ntop, which on Windows belongs to
    // Winsock and wants a session that a plain address does not hold.
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += std::to_string(address >> shift & 0xFF);
        if (shift > 0)
            text += '.';
    }
    return text;
}

std::uint16_t IdCheckPort(long long port)
{
    if (port < 0 || port > 65535)
        throw EIdException("port out of range: " + std::to_string(port));
    return static_cast<std::uint16_t>(port);
}

bool IdIsOwnAddress(std::uint32_t address, std::uint16_t port)
{
    std::optional<IdUdpSocket> probe;
    try {
        probe.emplace();
    } catch (const EIdSocketError &) {
        return true;
    }
    // Connecting a datagram socket sends nothing; it only settles the route.
    sockaddr_in to = toAddress(address, port);
    sockaddr_in from{};
    socklen_t len = sizeof from;
    if (::connect(probe->Handle(), reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
        return false;  // no route to it: not an address of this host
    if (::getsockname(probe->Handle(), reinterpret_cast<sockaddr *>(&from), &len) != 0)
        return true;
    return ntohl(from.sin_addr.s_addr) == address;
}

IdUdpSocket::IdUdpSocket() : fd_(IdOpenDatagramSocket())
{
    if (fd_ == IdNoSocket)
        throw EIdSocketError("socket", session_.Error() ? session_.Error() : IdLastError());
}

IdUdpSocket::~IdUdpSocket()
{
    IdCloseSocket(fd_);
}

void IdUdpSocket::Bind(std::uint32_t address, std::uint16_t port)
{
    if (IdClaimPortExclusively(fd_) != 0)
        throw EIdCouldNotBindSocket(EIdSocketError("setsockopt", IdLastError()).what());
    sockaddr_in sa = toAddress(address, port);
    if (::bind(fd_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0)
        throw EIdCouldNotBindSocket(EIdSocketError("bind", IdLastError()).what());
}

void IdUdpSocket::SetBroadcast(bool enabled)
{
    int on = enabled ? 1 : 0;
    if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char *>(&on), sizeof on) != 0)
        throw EIdSocketError("setsockopt", IdLastError());
}

bool IdUdpSocket::SetReceiveBuffer(int bytes)
{
    return ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char *>(&bytes), sizeof bytes) == 0;
}

IdPeer IdUdpSocket::LocalAddress() const
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        throw EIdSocketError("getsockname", IdLastError());
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

void IdUdpSocket::ReportRefusals()
{
    if (IdEnableRefusalReports(fd_) != 0)
        throw EIdSocketError("setsockopt", IdLastError());
    reportsRefusals_ = true;
}

void IdUdpSocket::ThrowQueuedRefusal()
{
    if (int error = IdTakeQueuedRefusal(fd_))
        throw EIdSocketError("recvfrom", error);
}

void IdUdpSocket::dropQueuedError()
{
    if (reportsRefusals_)
        IdDropQueuedError(fd_);
}

bool IdUdpSocket::ReportDestinations()
{
    return IdReportDestinations(fd_) == 0;
}

void IdUdpSocket::SendTo(const IdPeer &to, const void *data, std::size_t size, std::uint32_t from)
{
    sockaddr_in sa = toAddress(to.address, to.port);
    if (reportsRefusals_)
        IdClearPendingError(fd_);
    long long sent;
    do
        sent = IdSendDatagram(fd_, data, size, sa, from);
    while (sent < 0 && IdLastError() == IdErrorInterrupted);
    // The address may have gone since the datagram came in, or never have
    // been one a datagram can leave from (a broadcast on Windows). Whatever
    // else failed fails again without it.
    if (sent < 0 && from != 0) {
        SendTo(to, data, size);
        return;
    }
    if (sent < 0)
        throw EIdSocketError("sendto", IdLastError());
    if (static_cast<std::size_t>(sent) != size)
        throw EIdPartialSend("sendto sent " + std::to_string(sent) + " of " + std::to_string(size) + " bytes");
}

std::size_t IdUdpSocket::ReceiveQueued(IdDatagramSlot *slots, std::size_t count)
{
    long long got;
    do
        got = IdReceiveQueuedDatagrams(fd_, slots, count);
    while (got < 0 && IdLastError() == IdErrorInterrupted);
    if (got < 0 && IdLastError() == IdErrorWouldBlock)
        return 0;
    if (got < 0) {
        const int error = IdLastError();
        dropQueuedError();
        throw EIdSocketError("receive", error);
    }
    return static_cast<std::size_t>(got);
}

std::size_t IdUdpSocket::ReceiveFrom(void *buffer, std::size_t capacity, IdPeer &from)
{
    sockaddr_in sa{};
    long long got;
    do
        got = IdReceiveDatagram(fd_, buffer, capacity, sa);
    while (got < 0 && IdLastError() == IdErrorInterrupted);
    if (got < 0) {
        const int error = IdLastError();
        // The failure has reported the refusal; its queued copy must not fail another receive.
        dropQueuedError();
        throw EIdSocketError("recvfrom", error);
    }
    if (static_cast<std::size_t>(got) > capacity)
        throw EIdPacketTooLarge("datagram larger than the buffer of " + std::to_string(capacity) + " bytes");
    from = {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
    return static_cast<std::size_t>(got);
}

void IdUdpSocket::Shutdown()
{
    // An unconnected UDP socket answers ENOTCONN but still wakes its waiters.
    ::shutdown(fd_, IdShutdownBoth);
}
