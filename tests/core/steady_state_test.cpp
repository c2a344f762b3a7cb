// What the datagram path allocates once it is under way: nothing. Every
// allocation of the process is counted while a window of datagrams passes,
// so this suite has a binary of its own.
#include "../support/Fakes.h"

#include "../../src/core/exchange/AnswerEndpoint.h"
#include "../../src/core/exchange/ReceiveAndAnswer.h"
#include "../../src/core/exchange/WireText.h"
#include "../../src/core/form/HandOffQueue.h"
#include "../../src/core/form/PacedText.h"
#include "../../src/core/udp/IdPlatformSockets.h"
#include "../../src/core/udp/IdUDPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> counting = false;
std::atomic<long> allocations = 0;

void *allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Every replaced delete frees through here. Were std::free inlined into a
// delete, g++ would see the pointer of a (replaced) new given to free and
// warn of a mismatch (-Wmismatched-new-delete) where there is none.
[[gnu::noinline]] void deallocate(void *p) noexcept
{
    std::free(p);
}

// Counts what `run` allocates, on every thread of the process.
template <typename Run>
long allocationsDuring(Run run)
{
    allocations = 0;
    counting = true;
    run();
    counting = false;
    return allocations.load();
}

}  // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void *p) noexcept
{
    deallocate(p);
}

void operator delete[](void *p) noexcept
{
    deallocate(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    deallocate(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    deallocate(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    deallocate(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    deallocate(p);
}

namespace {

constexpr int Warmup = 50;
constexpr int Counted = 500;
constexpr int LimitMs = 5000;

// The tool's server on an ephemeral loopback port, its read events handed
// to the test's thread through the hand-off queue the windows use, and a
// client that sends one datagram after the other (a burst now and then) and
// waits for each answer, servicing the queue meanwhile as the window thread
// would. The handler answers from a buffer of its own.
class HandedOverExchange {
public:
    HandedOverExchange() : server(queue)
    {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IP = "127.0.0.1";
        server.Bindings().push_back(std::move(binding));
        server.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
            if (onRead)
                onRead(data, b);
            else
                b.SendToPeer(data.Memory(), data.Size());
        };
        server.SetActive(true);
        client.Bind(INADDR_LOOPBACK, 0);
        serverAddress = {INADDR_LOOPBACK, server.Bindings()[0]->Socket().LocalAddress().port};
    }

    // Sends `burst` datagrams at once and takes their answers; false when
    // one has not come within the limit.
    bool Exchange(int index, int burst = 1)
    {
        for (int i = 0; i < burst; ++i) {
            // Of one length, so the buffers are the same size every time;
            // longer than a string keeps without allocating.
            std::snprintf(out, sizeof out, "steady datagram %06d", index * 10 + i);
            client.SendTo(serverAddress, out, sizeof out - 1);
        }
        for (int answered = 0; answered < burst;) {
            IdPollEntry entries[] = {IdReadable(queue.Handle()), IdReadable(client.Handle())};
            if (IdPoll(entries, 2, LimitMs) <= 0)
                return false;
            if (entries[0].revents != 0)
                queue.RunPending();
            if (entries[1].revents != 0) {
                IdPeer from;
                answerLength = client.ReceiveFrom(in, sizeof in, from);
                ++answered;
            }
        }
        return true;
    }

    std::function<void(IdMemoryStream &, TIdSocketHandle &)> onRead;
    IdUdpSocket client;
    IdPeer serverAddress;
    std::string_view LastAnswer() const { return {in, answerLength}; }

    HandOffQueue queue;
    char out[23] = {};
    char in[64] = {};
    std::size_t answerLength = 0;
    // Last, so it is destroyed first: the listener is joined before anything
    // its handler uses goes away.
    TIdUDPServer server;
};

}  // namespace

TEST(SteadyState, TheListenerAndItsHandOffAllocateNothingPerDatagram)
{
    HandedOverExchange exchange;
    for (int i = 0; i < Warmup; ++i)
        ASSERT_TRUE(exchange.Exchange(i, i % 10 == 0 ? 8 : 1));
    bool answered = true;
    const long counted = allocationsDuring([&] {
        for (int i = Warmup; i < Warmup + Counted && answered; ++i)
            answered = exchange.Exchange(i, i % 10 == 0 ? 8 : 1);
    });
    ASSERT_TRUE(answered);
    EXPECT_EQ(counted, 0);
}

namespace {

// A response box that says when its text changes.
class RevisedBox : public TextBox {
public:
    explicit RevisedBox(std::u16string text) : text_(std::move(text)) {}
    std::u16string Text() const override { return text_; }
    void SetText(const std::u16string &text) override
    {
        text_ = text;
        revision_ = NextRevision();
    }
    Revision TextRevision() const override { return revision_; }

private:
    std::u16string text_;
    Revision revision_ = NextRevision();
};

// Memo2 as both windows have it: a box paced to the frame, here on a clock
// that stands still, so every replacement after the first waits for a frame
// that the test never lets come.
class PacedBox : public TextBox {
public:
    PacedBox()
        : paced_({[this] { return widget_; }, [this](const std::u16string &crlf) { widget_ = crlf; },
                  [](std::chrono::milliseconds) {}},
                 std::chrono::milliseconds(16), [] { return PacedText::Clock::time_point(); })
    {
    }
    std::u16string Text() const override { return paced_.Text(); }
    void SetText(const std::u16string &text) override { paced_.SetText(text); }
    Revision TextRevision() const override { return paced_.Revision(); }

private:
    std::u16string widget_;
    PacedText paced_;
};

class BindingAnswer : public AnswerEndpoint {
public:
    explicit BindingAnswer(TIdSocketHandle &binding) : binding_(binding) {}
    void Answer(const std::string &bytes) override { binding_.SendToPeer(bytes.data(), bytes.size()); }

private:
    TIdSocketHandle &binding_;
};

}  // namespace

TEST(SteadyState, TheReadStepAllocatesNothingPerDatagramWhileTheResponseStaysTheSame)
{
    CountingEventPass events;
    ReceiveAndAnswer step(events);
    PacedBox shown;
    // Longer than a string keeps without allocating, so each reading would count.
    const std::u16string text = u"응답 내용, 한 줄로는 조금 긴 것\r\n";
    RevisedBox response(text);
    HandedOverExchange exchange;
    exchange.onRead = [&](IdMemoryStream &data, TIdSocketHandle &b) {
        BindingAnswer sender(b);
        step.Run(data.ReadRemainingInPlace(), shown, response, sender);
    };
    for (int i = 0; i < Warmup; ++i)
        ASSERT_TRUE(exchange.Exchange(i));
    bool answered = true;
    const long counted = allocationsDuring([&] {
        for (int i = Warmup; i < Warmup + Counted && answered; ++i)
            answered = exchange.Exchange(i);
    });
    ASSERT_TRUE(answered);
    EXPECT_EQ(counted, 0);
    // It did show and answer them all.
    EXPECT_EQ(shown.Text(), u"steady datagram 005490");
    EXPECT_EQ(exchange.LastAnswer(), WireText::Encode(text));
    EXPECT_EQ(events.passes, Warmup + Counted);
}
