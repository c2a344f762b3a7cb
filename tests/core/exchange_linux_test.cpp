// What only Linux shows here: datagrams forged from this host's own
// addresses at the server's own port, in a network namespace of the test's own.
#include "../support/AnsweringServer.h"
#include "../support/Hex.h"
#include "../support/PrivateNetwork.h"

#include <gtest/gtest.h>

// The forged source port is the server's own in every case, so an answer would go back to the
// server itself. The second and third cases show that this holds when the two addresses differ.
TEST(ReceiveAndAnswer, ADatagramForgedFromTheServersOwnAddressAndPortIsShownOnceAndNotAnswered)
{
    struct Case {
        const char *what;
        const char *from;
        const char *to;
    } cases[] = {
        {"from 127.0.0.1 to 127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"from 127.0.0.2 to 127.0.0.1", "127.0.0.2", "127.0.0.1"},
        {"between two addresses of this host beside loopback", "192.0.2.1", "192.0.2.2"},
    };
    std::string skipped;
    const std::string why = inPrivateNetwork({"192.0.2.1", "192.0.2.2"}, [&] {
        ForgedUdp forger;
        // The reason leaves through a captured variable, because GTEST_SKIP in here would return
        // only from the lambda.
        if (!(skipped = forger.Unusable()).empty())
            return;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            RecordingTextBox response(u"응답 내용\r\n");
            AnsweringServer server(response, "");
            ASSERT_TRUE(forger.Send(c.from, server.Port(), c.to, server.Port(), "forged"));
            // No answer is due, so the shown text is what tells that the datagram arrived.
            ASSERT_TRUE(server.shown.WaitForWrites(1));
            server.ExpectOnlyTheSentinelsAfter(u"forged", hex("c0c0b4e420b3bbbfeb0d0a"));
        }
    });
    if (!why.empty() || !skipped.empty())
        GTEST_SKIP() << why << skipped;
}
