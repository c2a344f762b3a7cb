#pragma once

#include "AnswerEndpoint.h"

class TIdSocketHandle;

// A server binding, answering the peer of its datagram in hand from the bound
// port; never itself (its own answer come back, at its own port).
class UdpBindingPeer : public AnswerEndpoint {
public:
    explicit UdpBindingPeer(TIdSocketHandle &binding) : binding_(binding) {}
    void Answer(const std::string &bytes) override;

private:
    TIdSocketHandle &binding_;
};
