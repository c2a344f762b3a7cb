#include "UdpBindingPeer.h"

#include "../udp/IdSocketHandle.h"

void UdpBindingPeer::Answer(const std::string &bytes)
{
    binding_.SendTo(binding_.PeerIP(), binding_.PeerPort(), bytes.data(), bytes.size());
}
