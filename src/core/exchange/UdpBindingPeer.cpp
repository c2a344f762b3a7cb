#include "UdpBindingPeer.h"

#include "../udp/IdSocketHandle.h"

void UdpBindingPeer::Answer(const std::string &bytes)
{
    // The binding's own answer come back, or a datagram forged to look like
    // one: an answer would come back again, for ever.
    if (binding_.PeerIsSelf())
        return;
    binding_.SendToPeer(bytes.data(), bytes.size());
}
