#include "IdSocketHandle.h"

#include "IdPlatformSockets.h"
#include "IdResolver.h"

void TIdSocketHandle::AllocateAndBind(bool broadcast)
{
    socket_ = std::make_unique<IdUdpSocket>();
    std::uint32_t address = IP.empty() ? INADDR_ANY : IdResolveHost(IP);
    socket_->Bind(address, IdCheckPort(Port));
    localPort_ = socket_->LocalAddress().port;
    socket_->SetBroadcast(broadcast);
    socket_->SetReceiveBuffer(ReceiveBufferBytes);
    // Without it every answer leaves from the address the system picks.
    socket_->ReportDestinations();
}

void TIdSocketHandle::CloseSocket()
{
    if (socket_)
        socket_->Shutdown();
    socket_.reset();
}

bool TIdSocketHandle::PeerIsSelf() const
{
    if (!socket_ || peer_.port != localPort_)
        return false;
    const std::uint32_t address = peer_.address;
    // Every 127.x.y.z is this host, and 0.0.0.0 stands for it.
    if (address >> 24 == 127 || address == INADDR_ANY || address == destination_)
        return true;
    // Left for last because it opens a probe socket on each call.
    return IdIsOwnAddress(address, peer_.port);
}

void TIdSocketHandle::SendTo(const std::string &ip, int port, const void *data, std::size_t size)
{
    const IdPeer to{IdResolveHost(ip), IdCheckPort(port)};
    const bool answer = to.address == peer_.address && to.port == peer_.port;
    socket_->SendTo(to, data, size, answer ? destination_ : 0);
}

void TIdSocketHandle::SendToPeer(const void *data, std::size_t size)
{
    socket_->SendTo(peer_, data, size, destination_);
}
