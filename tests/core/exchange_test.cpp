/*
 * Exercises the two halves of a UDP exchange: a receive step that shows a datagram and answers
 * with the response box's text, and a send step that sends a memo and reports the reply in a
 * message. Nearly all of it runs over real loopback sockets against small peers; one receive test
 * calls the step directly with recording fakes to count readings. The receive tests tell what
 * happened from answer numbers and recorded writes. The send tests share a fixture whose client
 * outlives each press, so its port, and whatever still waits in its socket, carries over from one
 * press to the next.
 */
#include "../support/AnsweringServer.h"
#include "../support/Fakes.h"
#include "../support/HostileCp949.h"
#include "../support/Hex.h"
#include "../support/LoopbackPeer.h"
#include "../support/RefusalReports.h"

#include "../../src/core/exchange/ReceiveAndAnswer.h"
#include "../../src/core/exchange/SendAndAwait.h"
#include "../../src/core/exchange/UdpBindingPeer.h"
#include "../../src/core/exchange/UdpClientEndpoint.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <chrono>
#include <optional>
#include <thread>

namespace {

// The reply's text is appended directly to this prefix, so an empty reply and no reply at all both
// leave exactly this string.
const std::u16string Success = u"송신을 성공했습니다\n응답 내용 : ";
const std::u16string Failure = u"송신을 실패했습니다";

// A response box whose every reading is numbered, so each answer tells how
// many answers came before it.
class NumberedResponse : public TextBox {
public:
    std::u16string Text() const override
    {
        // The increment comes first, so the first reading gives "answer 1". The digits and letters
        // are ASCII, so widening them unit by unit is exact.
        const std::string text = "answer " + std::to_string(++reads_);
        return std::u16string(text.begin(), text.end());
    }
    void SetText(const std::u16string &) override {}

private:
    // Mutable because reading is const in the interface; atomic so that the count stays whole if
    // readings come from another thread than the test's.
    mutable std::atomic<int> reads_{0};
};

}  // namespace

// Each case is followed by a sentinel datagram that is always shown and answered, so an ignored
// case needs no waiting for something not to happen. The three ignored cases at the start use up
// answers 1 to 3 for their sentinels; "abc" then gets answer 4 and its sentinel answer 5.
TEST(ReceiveAndAnswer, ShowsDatagramsOfThreeBytesOrMoreAndAnswersEachOnce)
{
    struct Case {
        const char *name;
        // Data with a zero inside is built with an explicit length. From the bare literal "ab\0de"
        // the string would end at the zero and be two bytes long, which is a different case.
        std::string datagram;
        std::optional<std::u16string> shown;  // nothing: ignored, and not answered
    } cases[] = {
        {"empty", "", std::nullopt},
        {"one byte", "a", std::nullopt},
        {"two bytes", "ab", std::nullopt},
        {"three bytes", "abc", u"abc"},
        {"zero as third of five", std::string("ab\0de", 5), u"ab"},
        {"zero first", std::string("\0abc", 4), u""},
        {"two zeros", std::string("a\0b\0c", 5), u"a"},
        {"bare LF", "one\ntwo\n", u"one\ntwo\n"},
        {"CP949 Hangul", hex("bcdbbdc520b3bbbfeb0d0a"), u"송신 내용\r\n"},
        {"not CP949", hex("41ff80c7"), u"A\uFFFD\uFFFD\uFFFD"},
        {"markup", "<i>x</i>", u"<i>x</i>"},
        {"largest", std::string(8192, 'L'), std::u16string(8192, u'L')},
        {"too large", std::string(8193, 'T'), std::nullopt},
    };

    NumberedResponse response;
    AnsweringServer server(response);
    LoopbackPeer peer;
    int answers = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The server and its shown box serve all the cases, so only writes from this index on
        // belong to the current one.
        int writesBefore = server.shown.Writes().size();
        peer.SendTo(server.Port(), c.datagram);
        peer.SendTo(server.Port(), "sentinel");
        if (c.shown)
            ++answers;
        ++answers;
        // The sentinel's answer is numbered after the case's, if there was one.
        std::optional<LoopbackPeer::Datagram> last;
        // An answered case puts two datagrams in the peer's queue, and the loop keeps the second.
        // Leaving one unread would shift every later case by one.
        for (int i = c.shown ? 2 : 1; i > 0; --i)
            last = peer.Receive();
        ASSERT_TRUE(last);
        EXPECT_EQ(last->bytes, "answer " + std::to_string(answers));
        EXPECT_EQ(last->fromPort, server.Port());

        // Taken only after the sentinel's answer has arrived; the comparison relies on a text
        // being shown before its answer leaves.
        const auto all = server.shown.Writes();
        std::vector<std::u16string> writes(all.begin() + writesBefore, all.end());
        std::vector<std::u16string> expected;
        if (c.shown)
            expected.push_back(*c.shown);
        expected.push_back(u"sentinel");
        EXPECT_EQ(writes, expected);
    }
}

TEST(ReceiveAndAnswer, AnswersWithTheResponseAsItIsAtThatMoment)
{
    RecordingTextBox response(u"응답 내용\r\n");
    AnsweringServer server(response);
    LoopbackPeer peer;

    peer.SendTo(server.Port(), "first");
    auto first = peer.Receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->bytes, hex("c0c0b4e420b3bbbfeb0d0a"));

    response.SetText(u"바뀜");
    peer.SendTo(server.Port(), "second");
    auto second = peer.Receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->bytes, hex("b9d9b2f1"));

    response.SetText(u"");
    peer.SendTo(server.Port(), "third");
    // An empty response box still answers: a datagram of no bytes arrives, which differs from
    // receiving nothing.
    auto third = peer.Receive();
    ASSERT_TRUE(third);
    EXPECT_EQ(third->bytes, "");
    // Steps run one at a time: the first two have finished, event pass included.
    EXPECT_GE(server.events.passes, 2);
}

namespace {

// A response box that says when its text changes, and counts its readings.
class RevisedResponse : public TextBox {
public:
    explicit RevisedResponse(std::u16string text) : text_(std::move(text)) {}
    std::u16string Text() const override
    {
        ++reads;
        return text_;
    }
    void SetText(const std::u16string &text) override
    {
        text_ = text;
        // Every call draws a new revision, even when the text is equal to the old one.
        revision_ = NextRevision();
    }
    Revision TextRevision() const override { return revision_; }
    mutable int reads = 0;

private:
    std::u16string text_;
    Revision revision_ = NextRevision();
};

// Keeps the answers in order instead of sending them, so the step can be run on the test's own
// thread without a socket.
class RecordingAnswers : public AnswerEndpoint {
public:
    void Answer(const std::string &bytes) override { answers.push_back(bytes); }
    std::vector<std::string> answers;
};

}  // namespace

TEST(ReceiveAndAnswer, TheAnswersBytesAreMadeAgainOnlyWhenTheResponseHasChanged)
{
    CountingEventPass events;
    ReceiveAndAnswer step(events);
    RecordingTextBox shown;
    RecordingAnswers sender;
    RevisedResponse response(u"응답 내용\r\n");
    for (int i = 0; i < 3; ++i)
        step.Run("same response", shown, response, sender);
    EXPECT_EQ(response.reads, 1);

    // Changed between two datagrams: the very next answer is the new text.
    response.SetText(u"바뀜");
    step.Run("changed", shown, response, sender);
    step.Run("changed again", shown, response, sender);
    response.SetText(u"");
    step.Run("emptied", shown, response, sender);
    // One reading for the three equal runs, one after the first change and one after the emptying;
    // "changed again" adds none.
    EXPECT_EQ(response.reads, 3);
    EXPECT_EQ(sender.answers,
              (std::vector<std::string>{hex("c0c0b4e420b3bbbfeb0d0a"), hex("c0c0b4e420b3bbbfeb0d0a"),
                                        hex("c0c0b4e420b3bbbfeb0d0a"), hex("b9d9b2f1"), hex("b9d9b2f1"), ""}));

    // Another box is another text, though it has been through as many
    // changes: no two boxes ever tell the same revision.
    RevisedResponse first(u"first"), second(u"second");
    step.Run("one box", shown, first, sender);
    step.Run("another", shown, second, sender);
    step.Run("the first again", shown, first, sender);
    EXPECT_EQ(std::vector<std::string>(sender.answers.end() - 3, sender.answers.end()),
              (std::vector<std::string>{"first", "second", "first"}));
    // One event pass for each run, whether or not the box was read: 3 + 3 + 3.
    EXPECT_EQ(events.passes, 9);
}

TEST(ReceiveAndAnswer, EachSenderGetsItsOwnAnswerAndADeafSenderStopsNobody)
{
    NumberedResponse response;
    AnsweringServer server(response);
    auto deaf = std::make_unique<LoopbackPeer>();
    LoopbackPeer a;
    LoopbackPeer b(0, "127.0.0.2");  // answered at its own address, not at 127.0.0.1

    deaf->SendTo(server.Port(), "deaf");
    ASSERT_TRUE(deaf->Receive());
    deaf->SendTo(server.Port(), "gone");
    deaf.reset();  // its next answer is refused by the system

    a.SendTo(server.Port(), "from a");
    b.SendTo(server.Port(), "from b");
    auto toA = a.Receive();
    auto toB = b.Receive();
    ASSERT_TRUE(toA);
    ASSERT_TRUE(toB);
    // The deaf peer's two datagrams used up answers 1 and 2, so the refused answer was counted and
    // the server went on.
    EXPECT_EQ(toA->bytes, "answer 3");
    EXPECT_EQ(toB->bytes, "answer 4");
    EXPECT_FALSE(a.Receive(0));
    EXPECT_FALSE(b.Receive(0));
    EXPECT_EQ(server.shown.Writes(), std::vector<std::u16string>({u"deaf", u"gone", u"from a", u"from b"}));
    // The deaf peer is gone and cannot be asked for its port, so its first recorded port stands in
    // for it: what is checked is that its second datagram came from the same one.
    EXPECT_EQ(server.senders, std::vector<int>({server.senders[0], server.senders[0], a.Port(), b.Port()}));
}

TEST(ReceiveAndAnswer, TheServersOwnAnswerComingBackIsShownButNotAnswered)
{
    RecordingTextBox response(u"응답 내용\r\n");
    AnsweringServer server(response, "");
    // What an answer to itself would be: a datagram from the server's own socket.
    server.server.Bindings()[0]->Socket().SendTo({INADDR_LOOPBACK, server.Port()}, "own answer", 10);
    // No answer will come to wait for, so the write is awaited instead. If the server did answer
    // itself, each answer would arrive as a new datagram and call for another.
    ASSERT_TRUE(server.shown.WaitForWrites(1));
    server.ExpectOnlyTheSentinelsAfter(u"own answer", hex("c0c0b4e420b3bbbfeb0d0a"));
}

// The send step through a real client socket.
class SendAndAwaitTest : public ::testing::Test {
protected:
    void target(std::uint16_t port, const char *host = "127.0.0.1")
    {
        client.Host = host;
        client.Port = port;
    }
    // Presses once at a silent peer and returns the datagram it got.
    LoopbackPeer::Datagram firstPressTo(const LoopbackPeer &peer)
    {
        target(peer.Port());
        EXPECT_EQ(press(), Success);
        auto first = peer.Receive();
        // Throws because the fatal gtest assertions work only in functions returning void. Callers
        // need the datagram for its port, which is where they send replies.
        if (!first)
            throw std::runtime_error("the first press sent nothing");
        return *first;
    }
    std::u16string press()
    {
        // The endpoint is made anew for each press, but the client beneath it stays.
        UdpClientEndpoint endpoint(client, nullptr);
        step.Run(memo1, endpoint);
        if (notice.shown.empty())
            return {};
        std::u16string last = notice.shown.back();
        // Removing the message keeps a later press that shows nothing from returning this one
        // again.
        notice.shown.pop_back();
        return last;
    }

    TIdUDPClient client;
    CountingEventPass events;
    RecordingNotice notice;
    // Declared after the event pass and the notice because it is built from both, and members are
    // initialised in declaration order.
    SendAndAwait step{events, notice};
    RecordingTextBox memo1{u"송신 내용\r\n"};
};

TEST_F(SendAndAwaitTest, ReportsTheAnswerOfAnAnsweringServerOnEveryPress)
{
    RecordingTextBox response(u"응답 내용\r\n");
    AnsweringServer server(response);
    target(server.Port());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(press(), Success + u"응답 내용\r\n");
    EXPECT_EQ(events.passes, 5);
    EXPECT_EQ(server.shown.Writes(), std::vector<std::u16string>(5, u"송신 내용\r\n"));
    ASSERT_EQ(server.senders.size(), 5u);
    // All five presses must come from one port, so the client keeps its socket between them.
    EXPECT_EQ(std::count(server.senders.begin(), server.senders.end(), server.senders[0]), 5);
}

TEST_F(SendAndAwaitTest, SendsTheExactBytesAndTakesSilenceAsAnEmptyReply)
{
    LoopbackPeer peer;
    target(peer.Port(), "LocalHost");
    EXPECT_EQ(press(), Success);
    auto got = peer.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, hex("bcdbbdc520b3bbbfeb0d0a"));

    memo1.SetText(u"");
    EXPECT_EQ(press(), Success);
    auto empty = peer.Receive();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->bytes, "");
    EXPECT_EQ(empty->fromPort, got->fromPort);
}

TEST_F(SendAndAwaitTest, AReplyAfterTheWaitIsTheNextPresssReply)
{
    LoopbackPeer peer;
    auto first = firstPressTo(peer);
    // The first press has already given up waiting, so this reply stays in the client's socket
    // until the next press reads it.
    peer.SendTo(first.fromPort, hex("b4cac0ba"));  // "늦은"

    EXPECT_EQ(press(), Success + u"늦은");
    auto second = peer.Receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->fromPort, first.fromPort);
}

TEST_F(SendAndAwaitTest, RepliesThatAreNotCp949AreShownMarkedAsASuccess)
{
    LoopbackPeer peer;
    auto first = firstPressTo(peer);
    for (const auto &c : HostileCp949Cases()) {
        SCOPED_TRACE(c.name);
        peer.SendTo(first.fromPort, c.bytes);
        EXPECT_EQ(press(), Success + c.text);
        // Takes this press's own datagram off the peer's queue and proves that it was sent.
        ASSERT_TRUE(peer.Receive());
    }
}

TEST_F(SendAndAwaitTest, TheReplyWaitIsATenthOfASecond)
{
    using namespace std::chrono;
    struct Case {
        const char *name;
        std::optional<milliseconds> answerAfter;  // nothing: the peer stays silent
        std::u16string box;
        // The silent case asks for 90 ms, a little under the tenth of a second, to leave room for
        // timer rounding.
        milliseconds atLeast;
    } cases[] = {
        {"answer after 40 ms", milliseconds(40), Success + u"늦은", milliseconds(40)},
        {"silent peer", std::nullopt, Success, milliseconds(90)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer peer;
        // The peer is declared before the thread that uses it, so at the end of each round the
        // thread is joined before the peer goes.
        target(peer.Port());
        // The peer's delay is the behaviour under test: it answers late on purpose.
        std::jthread answering([&] {
            auto got = peer.Receive();
            if (!got || !c.answerAfter)
                return;
            std::this_thread::sleep_for(*c.answerAfter);
            peer.SendTo(got->fromPort, hex("b4cac0ba"));  // "늦은"
        });
        // Started before the press: the peer's 40 ms begin only once the datagram has reached it,
        // so the measured time cannot be shorter.
        const auto start = steady_clock::now();
        EXPECT_EQ(press(), c.box);
        const auto took = steady_clock::now() - start;
        // Wide bounds: the wait's length, not the machine's speed.
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, milliseconds(400));
    }
}

TEST_F(SendAndAwaitTest, AFailedReceiveFailsOnlyItsPressAndTheNextWorksFromTheSamePort)
{
    LoopbackPeer peer;
    auto first = firstPressTo(peer);
    // The temporary peer is given a port and releases it at the end of this statement.
    const std::uint16_t deadPort = LoopbackPeer().Port();  // nothing listens there once it is gone
    struct Case {
        const char *name;
        std::function<void()> spoil;
        // Datagrams the peer gets from the spoiled press and the one after it. An oversized reply
        // spoils a press that did reach the peer, hence 2; a refused one went to the dead port,
        // hence 1.
        int sentToPeer;
        bool refusal;
    } cases[] = {
        {"oversized reply", [&] { peer.SendTo(first.fromPort, std::string(8193, 'x')); }, 2, false},
        {"datagram refused by the target", [&] { target(deadPort); }, 1, true},
        {"refused again", [&] { target(deadPort); }, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal && !SystemReportsRefusals())
            continue;
        c.spoil();
        EXPECT_EQ(press(), Failure);
        target(peer.Port());
        // Queued before the press, so that press finds its reply waiting.
        peer.SendTo(first.fromPort, "ok!");
        EXPECT_EQ(press(), Success + u"ok!");
        EXPECT_EQ(press(), Success) << "a refusal fails one receive only";
        // One more than the case's count, for the third press, which met silence.
        for (int i = 0; i < c.sentToPeer + 1; ++i) {
            auto again = peer.Receive();
            ASSERT_TRUE(again);
            EXPECT_EQ(again->fromPort, first.fromPort);
        }
        EXPECT_FALSE(peer.Receive(0));
    }
}

TEST_F(SendAndAwaitTest, TargetsThatCannotBeReachedFail)
{
    LoopbackPeer peer;
    struct Case {
        const char *host;
        int port;
    } cases[] = {
        {"nosuchhost.invalid", peer.Port()},
        {"", peer.Port()},
        {"127.0.0.1", 65536},
        {"127.0.0.1", -1},
    };
    for (const auto &c : cases) {
        target(0, c.host);
        // Set directly, because target() takes a 16-bit port: 65536 would become 0 and -1 would
        // become 65535, and the out-of-range values would never be tried.
        client.Port = c.port;
        EXPECT_EQ(press(), Failure) << c.host << ":" << c.port;
    }
    // One byte for each character makes 70000 bytes, more than a UDP datagram can carry, so the
    // send itself fails although the target is reachable.
    memo1.SetText(std::u16string(70000, u'x'));
    target(peer.Port());
    EXPECT_EQ(press(), Failure);
    EXPECT_FALSE(peer.Receive(0));
}
