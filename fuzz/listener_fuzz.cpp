// The server's receive path as a hostile peer drives it: the input becomes
// bursts of datagrams of 0 to 9,000 bytes (zero bytes and bad CP949 likely),
// sent from a loopback socket to a real server on an ephemeral port of
// 127.0.0.1, whose batches are handed to this thread through a real hand-off
// queue, as to the window thread, and run through the receive step. The
// property: the handler sees every datagram of up to 8,192 bytes, exactly, in
// order and from its sender, and no longer one; every one of 3 bytes or more
// is answered once, from the server port.
#include "../src/core/exchange/EventPass.h"
#include "../src/core/exchange/ReceiveAndAnswer.h"
#include "../src/core/exchange/TextBox.h"
#include "../src/core/exchange/UdpBindingPeer.h"
#include "../src/core/form/HandOffQueue.h"
#include "../src/core/udp/IdUDPServer.h"
#include "../tests/support/LoopbackPeer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Limit = 8192;  // the largest datagram the server takes
constexpr std::size_t Largest = 9000;  // the largest one sent
// Per input, so that an input costs milliseconds, not a second.
constexpr std::size_t MostDatagrams = 200;
constexpr std::size_t MostBytes = 256 * 1024;
// What each wait may take before the datagrams count as lost.
constexpr auto WaitLimit = std::chrono::seconds(5);
// Closes every burst, from a socket of its own: once it has been handled,
// so has everything sent before it.
const std::string BurstEnd = "end of burst";
const std::string Answer = "\xc0\xc0\xb4\xe4 \xb3\xbb\xbf\xeb\r\n";  // "응답 내용" CR LF

void require(bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "listener_fuzz: %s\n", what);
        std::abort();
    }
}

// What a loopback socket's receive queue is charged for a datagram, with
// room to spare (measured on Linux: 832 bytes for an empty one, 17,749 for
// 8,000 to 9,000); a burst is kept to half the server's receive buffer, so
// the kernel never drops one and a lost datagram is the server's. The
// answers of a burst, 11 bytes each, fit the sender's buffer the same way.
std::size_t chargeFor(std::size_t length)
{
    return 2 * length + 2048;
}

std::size_t receiveBufferOf(IdNativeSocket s)
{
    int size = 0;
    socklen_t length = sizeof size;
    if (::getsockopt(s, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0 || size <= 0)
        return 64 * 1024;
    return static_cast<std::size_t>(size);
}

// One datagram: its length from a few classes (about the 3-byte threshold,
// about the limit, anywhere), its first bytes from the input, the rest a
// filler of zero bytes, bad pairs, lone lead bytes or Hangul.
std::string nextDatagram(FuzzedDataProvider &in)
{
    std::size_t length = 0;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: length = in.ConsumeIntegralInRange<std::size_t>(0, 8); break;
    case 1: length = in.ConsumeIntegralInRange<std::size_t>(Limit - 4, Limit + 4); break;
    case 2: length = in.ConsumeIntegralInRange<std::size_t>(0, Largest); break;
    default: length = in.ConsumeIntegralInRange<std::size_t>(0, 300); break;
    }
    static const std::string fillers[] = {
        std::string(1, '\0'),
        "\xa2\xe8",
        "\xc7",
        "\xc7"
        "A",
        "\xff",
        "\x80",
        "\xbc\xdb\xbd\xc5",
        "ab\r\n",
        std::string("\xc7\0\xa2", 3),
    };
    const std::string &filler = fillers[in.ConsumeIntegralInRange<std::size_t>(0, std::size(fillers) - 1)];
    std::string bytes = in.ConsumeBytesAsString(std::min<std::size_t>(length, in.ConsumeIntegralInRange(0, 24)));
    // Doubled rather than appended piece by piece: the fuzzer's compare
    // tracing makes a loop per byte dear.
    std::string rest = filler;
    while (bytes.size() + rest.size() < length)
        rest += rest;
    bytes.append(rest, 0, length - std::min(length, bytes.size()));
    return bytes;
}

class Box : public TextBox {
public:
    std::u16string Text() const override { return text; }
    void SetText(const std::u16string &t) override
    {
        text = t;
        ++writes;
    }
    std::u16string text;
    std::size_t writes = 0;
};

// The window's event pass: it runs whatever else has been handed over.
class QueuePass : public EventPass {
public:
    explicit QueuePass(HandOffQueue &queue) : queue_(queue) {}
    void ProcessMessages() override { queue_.RunPending(); }

private:
    HandOffQueue &queue_;
};

struct Sent {
    std::string bytes;
    int port;
};

struct Seen {
    std::string bytes;
    std::string peerIP;
    int peerPort;
};

class Harness {
public:
    Harness() : events_(queue_), step_(events_), server_(queue_)
    {
        response_.text = u"응답 내용\r\n";
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IP = "127.0.0.1";
        server_.Bindings().push_back(std::move(binding));
        server_.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
            require(data.Position() == 0, "a datagram handed over not at its start");
            const std::string bytes(data.Memory(), data.Size());
            seen_.push_back({bytes, b.PeerIP(), b.PeerPort()});
            ended_ = ended_ || b.PeerPort() == end_.Port();
            const std::size_t writes = shown_.writes;
            UdpBindingPeer sender(b);
            step_.Run(data.ReadRemaining(), shown_, response_, sender);
            require(shown_.writes == writes + (bytes.size() >= ReceiveAndAnswer::MinimumLength),
                    "not shown once when of 3 bytes or more, else never");
        };
        server_.SetActive(true);
        port_ = server_.Bindings()[0]->Socket().LocalAddress().port;
        budget_ = receiveBufferOf(server_.Bindings()[0]->Socket().Handle()) / 2;
    }
    std::size_t Budget() const { return budget_; }

    void SendBurst(const std::vector<std::string> &burst)
    {
        std::size_t answers = 0;
        for (const std::string &d : burst) {
            peer_.SendTo(port_, d);
            if (d.size() > Limit)
                continue;
            expected_.push_back({d, peer_.Port()});
            answers += d.size() >= ReceiveAndAnswer::MinimumLength;
        }
        end_.SendTo(port_, BurstEnd);
        expected_.push_back({BurstEnd, end_.Port()});
        ended_ = false;
        require(handleUntilEnd(), "the end of a burst was not delivered");
        require(seen_.size() >= expected_.size(), "a datagram of up to 8192 bytes was not delivered");
        require(seen_.size() == expected_.size(), "more datagrams delivered than sent");
        for (std::size_t i = checked_; i < seen_.size(); ++i) {
            require(seen_[i].bytes == expected_[i].bytes && seen_[i].peerPort == expected_[i].port,
                    "a datagram delivered out of order, cut, or not sent at all");
            require(seen_[i].peerIP == "127.0.0.1", "a datagram from the wrong address");
        }
        checked_ = seen_.size();
        expectAnswers(peer_, answers);
        expectAnswers(end_, 1);
    }

private:
    // Services hand-offs as the window thread does, until the burst's end
    // has been handled or the wait limit has passed.
    bool handleUntilEnd()
    {
        const auto until = std::chrono::steady_clock::now() + WaitLimit;
        while (!ended_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until
                                                                                    - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (readable(queue_.Handle(), static_cast<int>(left.count())))
                queue_.RunPending();
        }
        return true;
    }

    void expectAnswers(const LoopbackPeer &to, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            const auto answer = to.Receive(static_cast<int>(std::chrono::milliseconds(WaitLimit).count()));
            require(answer.has_value(), "a datagram of 3 bytes or more was not answered");
            require(answer->bytes == Answer && answer->fromPort == port_ && answer->fromAddress == 0x7F000001,
                    "an answer that is not the response, from the server port");
        }
        require(!to.Receive(0), "a datagram answered more than once");
    }

    HandOffQueue queue_;
    QueuePass events_;
    ReceiveAndAnswer step_;
    Box shown_, response_;
    LoopbackPeer peer_, end_;
    std::vector<Seen> seen_;
    std::vector<Sent> expected_;
    bool ended_ = false;
    std::size_t checked_ = 0;
    std::uint16_t port_ = 0;
    std::size_t budget_ = 0;
    TIdUDPServer server_;  // last, so its listener is joined before what its handler uses goes
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    Harness harness;
    std::vector<std::string> burst;
    std::size_t charged = 0, bytes = 0;
    auto send = [&] {
        harness.SendBurst(burst);
        burst.clear();
        charged = 0;
    };
    for (std::size_t count = 0; in.remaining_bytes() > 0 && count < MostDatagrams && bytes < MostBytes; ++count) {
        std::string datagram = nextDatagram(in);
        bytes += datagram.size();
        const std::size_t charge = chargeFor(datagram.size());
        if (charged + charge + chargeFor(BurstEnd.size()) > harness.Budget())
            send();
        charged += charge;
        burst.push_back(std::move(datagram));
        if (in.ConsumeBool())
            send();
    }
    send();
    return 0;
}
