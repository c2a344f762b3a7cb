#pragma once

#include "ClientEndpoint.h"

class TIdUDPClient;
class IdWaitHook;

// The client component as the send step's endpoint; `hook` is serviced
// during the reply wait.
class UdpClientEndpoint : public ClientEndpoint {
public:
    UdpClientEndpoint(TIdUDPClient &client, IdWaitHook *hook) : client_(client), hook_(hook) {}
    void Send(const std::string &bytes) override;
    std::string Receive(int timeoutMs) override;

private:
    TIdUDPClient &client_;
    IdWaitHook *hook_;
};
