/*
 * Forwards both calls to the client, handing the stored hook to each reply wait.
 */
#include "UdpClientEndpoint.h"

#include "../udp/IdUDPClient.h"

void UdpClientEndpoint::Send(const std::string &bytes)
{
    client_.Send(bytes);
}

std::string UdpClientEndpoint::Receive(int timeoutMs)
{
    return client_.ReceiveString(timeoutMs, hook_);
}
