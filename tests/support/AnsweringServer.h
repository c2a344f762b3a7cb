#pragma once

#include "Fakes.h"
#include "LoopbackPeer.h"

#include "../../src/core/exchange/ReceiveAndAnswer.h"
#include "../../src/core/exchange/UdpBindingPeer.h"
#include "../../src/core/udp/IdUDPServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class NoSynchronizer : public IdSynchronizer {
public:
    void Queue(IdHandOff &) override {}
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

    // After a datagram that must not be answered: two sentinels from an
    // ordinary sender are each answered with `answer`, and nothing but
    // `first` and them has been shown or handled. Each sentinel is handled
    // after everything that came before it, an answer the server sent
    // itself included.
    void ExpectOnlyTheSentinelsAfter(const std::u16string &first, const std::string &answer)
    {
        LoopbackPeer peer;
        for (const char *sentinel : {"sentinel one", "sentinel two"}) {
            peer.SendTo(Port(), sentinel);
            auto answered = peer.Receive();
            ASSERT_TRUE(answered) << sentinel;
            EXPECT_EQ(answered->bytes, answer);
        }
        EXPECT_EQ(shown.Writes(), std::vector<std::u16string>({first, u"sentinel one", u"sentinel two"}));
        EXPECT_EQ(senders.size(), 3u) << "the server heard from itself";
        EXPECT_FALSE(peer.Receive(0));
    }

    NoSynchronizer noSync;
    CountingEventPass events;
    ReceiveAndAnswer step;
    RecordingTextBox shown;
    std::vector<int> senders;  // written by the listener, read after its answers arrived
    // Last, so it is destroyed first: the listener is joined before anything
    // its handler uses goes away.
    TIdUDPServer server;
};
