#include "IdSocketHandle.h"

#include "IdResolver.h"

void TIdSocketHandle::AllocateAndBind(bool broadcast)
{
    socket_ = std::make_unique<IdUdpSocket>();
    std::uint32_t address = IP.empty() ? INADDR_ANY : IdResolveHost(IP);
    socket_->Bind(address, IdCheckPort(Port));
    socket_->SetBroadcast(broadcast);
}

void TIdSocketHandle::CloseSocket()
{
    if (socket_)
        socket_->Shutdown();
    socket_.reset();
}

void TIdSocketHandle::SendTo(const std::string &ip, int port, const void *data, std::size_t size)
{
    socket_->SendTo({IdResolveHost(ip), IdCheckPort(port)}, data, size);
}
