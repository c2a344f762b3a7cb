#pragma once

#include "Fakes.h"

#include "../../src/core/exchange/ReceiveAndAnswer.h"
#include "../../src/core/exchange/UdpBindingPeer.h"
#include "../../src/core/udp/IdUDPServer.h"

#include <memory>
#include <string>
#include <vector>

class NoSynchronizer : public IdSynchronizer {
public:
    std::shared_ptr<IdHandOff> Queue(std::function<void()>) override { return std::make_shared<IdHandOff>(); }
    bool Await(IdHandOff &, std::stop_token) override { return false; }
    void WakeWaiters() override {}
};

// The receive-and-answer step behind a real server on an ephemeral port of
// `ip` (empty: every local address); the step runs on the listener thread.
class AnsweringServer {
public:
    explicit AnsweringServer(const TextBox &response, const char *ip = "127.0.0.1") : step(events), server(noSync)
    {
        server.ThreadedEvent = true;
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IP = ip;
        server.Bindings().push_back(std::move(binding));
        server.OnUDPRead = [this, &response](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
            senders.push_back(b.PeerPort());
            UdpBindingPeer sender(b);
            std::string bytes = data.ReadRemaining();
            step.Run(bytes, shown, response, sender);
        };
        server.SetActive(true);
    }
    std::uint16_t Port() { return server.Bindings()[0]->Socket().LocalAddress().port; }

    NoSynchronizer noSync;
    CountingEventPass events;
    ReceiveAndAnswer step;
    RecordingTextBox shown;
    std::vector<int> senders;  // written by the listener, read after its answers arrived
    // Last, so it is destroyed first: the listener is joined before anything
    // its handler uses goes away.
    TIdUDPServer server;
};
