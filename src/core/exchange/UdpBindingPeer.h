#pragma once

#include "AnswerEndpoint.h"

class TIdSocketHandle;

// Answers the sender of the datagram a server binding has in hand, from the
// bound port. It sends nothing when that sender is the binding itself (its
// own answer come back, or a datagram forged to look like one): answering
// it would start an exchange that never ends.
class UdpBindingPeer : public AnswerEndpoint {
public:
    explicit UdpBindingPeer(TIdSocketHandle &binding) : binding_(binding) {}
    void Answer(const std::string &bytes) override;

private:
    TIdSocketHandle &binding_;
};
