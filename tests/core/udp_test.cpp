#include "../support/AnswerSource.h"
#include "../support/CountingWindow.h"
#include "../support/LastError.h"
#include "../support/LoopbackPeer.h"
#include "../support/QueuedWork.h"
#include "../support/Readable.h"

#include "../../src/core/form/HandOffQueue.h"
#include "../../src/core/form/WindowHandOff.h"
#include "../../src/core/udp/IdException.h"
#include "../../src/core/udp/IdLocks.h"
#include "../../src/core/udp/IdPause.h"
#include "../../src/core/udp/IdResolver.h"
#include "../../src/core/udp/IdUDPClient.h"
#include "../../src/core/udp/IdUDPListenerThread.h"
#include "../../src/core/udp/IdUDPServer.h"
#include "../../src/core/udp/IdWakeEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Runs read events on the listener thread itself.
class DirectSynchronizer : public IdSynchronizer {
public:
    void Queue(IdHandOff &handOff) override { handOff.Run(); }
    bool Await(IdHandOff &, std::stop_token) override { return true; }
    void WakeWaiters() override {}
};

struct Received {
    std::string bytes;
    std::string peerIP;
    int peerPort;
};

// A server on an ephemeral port of `ip` (empty: every local address) that
// records and echoes what it gets, then runs `afterEcho` (if any) inside the
// handler.
class EchoServer {
public:
    explicit EchoServer(std::function<void()> afterEcho = {}, const char *ip = "127.0.0.1") : server(sync)
    {
        server.ThreadedEvent = true;
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IP = ip;
        binding->Port = 0;
        server.Bindings().push_back(std::move(binding));
        server.OnUDPRead = [this, afterEcho](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
            std::string bytes = data.ReadRemaining();
            {
                std::lock_guard lock(mutex);
                received.push_back({bytes, b.PeerIP(), b.PeerPort()});
            }
            changed.notify_all();
            b.SendTo(b.PeerIP(), b.PeerPort(), bytes.data(), bytes.size());
            if (afterEcho)
                afterEcho();
        };
        server.SetActive(true);
    }
    std::uint16_t Port() { return server.Bindings()[0]->Socket().LocalAddress().port; }
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return received.size() >= count; });
    }

    DirectSynchronizer sync;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Received> received;
    // Last, so it is destroyed first: the listener is joined before the
    // handler's lock, condition and records go away.
    TIdUDPServer server;
};

// A hand-off queue that tells when a caller has begun to wait for its work.
class WatchedQueue : public HandOffQueue {
public:
    bool Await(IdHandOff &handOff, std::stop_token stop) override
    {
        ++awaiting;
        awaiting.notify_all();
        return HandOffQueue::Await(handOff, stop);
    }
    // Whether a caller begins to wait within five seconds.
    bool CallerWaits()
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (awaiting == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        return awaiting > 0;
    }
    std::atomic<int> awaiting = 0;
};

// A server whose read events go through a real hand-off queue, serviced by
// the test's own thread as the window thread would service it.
class QueuedServer {
public:
    struct Record {
        std::string bytes;
        std::size_t size;
        std::size_t position;
        int peerPort;
        std::thread::id thread;
    };

    // On `ip` (empty: every local address); echoes what it gets.
    explicit QueuedServer(const char *ip = "127.0.0.1") : server(queue)
    {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->IP = ip;
        server.Bindings().push_back(std::move(binding));
        server.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &b) {
            const std::size_t size = data.Size(), position = data.Position();
            records.push_back({data.ReadRemaining(), size, position, b.PeerPort(), std::this_thread::get_id()});
            b.SendTo(b.PeerIP(), b.PeerPort(), records.back().bytes.data(), size);
        };
        server.SetActive(true);
    }
    std::uint16_t Port() { return server.Bindings()[0]->Socket().LocalAddress().port; }
    // Switches the server off as the window thread does, servicing nothing
    // meanwhile; whether that ended within five seconds. If not, the queue
    // is serviced after all, so that the test goes on to tell.
    bool SwitchOffWithoutServicing()
    {
        auto off = std::async(std::launch::async, [&] { server.SetActive(false); });
        const bool ended = off.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (!ended)
            queue.RunPending();
        off.get();
        return ended;
    }
    // Whether a hand-off comes within five seconds.
    bool HandOffWaiting() { return readable(queue.Handle(), 5000); }
    // Services hand-offs until `count` datagrams have been handled, for at most five seconds.
    bool HandleUntil(std::size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (records.size() < count) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            if (readable(queue.Handle(), 100))
                queue.RunPending();
        }
        return true;
    }

    WatchedQueue queue;
    std::vector<Record> records;  // written by the handler, which runs on the test's thread
    TIdUDPServer server;  // last, so its listener goes first
};

// A name service that records what it is asked and gives one answer.
class RecordingLookup : public IdNameLookup {
public:
    explicit RecordingLookup(std::optional<std::uint32_t> answer) : answer_(answer) {}
    std::optional<std::uint32_t> FirstIPv4(const std::string &name) override
    {
        names.push_back(name);
        return answer_;
    }
    std::vector<std::string> names;

private:
    std::optional<std::uint32_t> answer_;
};

// The address a peer's datagrams really leave from: its own loopback address
// on Linux and Windows; Wine sends from 127.0.0.1 whatever the peer is bound to.
std::string fromAddressOf(const LoopbackPeer &peer)
{
    LoopbackPeer probe;
    peer.SendTo(probe.Port(), "probe");
    auto seen = probe.Receive();
    return seen ? IdPeer{seen->fromAddress, 0}.AddressText() : "nothing arrived";
}

// The system's readiness wait as a listener's test sees it: every wait
// counted, made to fail for as long as `fails` holds, and the listener's
// passes over what it received told apart. A wait that begins after one that
// showed the first socket readable begins after the pass over that socket.
struct WatchedWaits {
    std::atomic<bool> fails = false;
    std::atomic<std::size_t> calls = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool sawReadable = false;
    std::size_t passes = 0;
    // Waits that ended with the first socket readable.
    std::atomic<std::size_t> readable = 0;
    // Waits beyond this many are held before they begin, for at most five
    // seconds each, until more are let through.
    std::size_t letThrough = SIZE_MAX;

    // Called with no listener running.
    void Reset()
    {
        fails = false;
        calls = 0;
        readable = 0;
        std::lock_guard lock(mutex);
        sawReadable = false;
        passes = 0;
        letThrough = SIZE_MAX;
    }
    void LetThrough(std::size_t count)
    {
        {
            std::lock_guard lock(mutex);
            letThrough = count;
        }
        changed.notify_all();
    }
    // Whether the listener has begun more than `count` waits within five seconds.
    bool CallsBeyond(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return calls > count; });
    }
    // Whether the listener has finished `count` passes within five seconds.
    bool PassesDone(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return passes >= count; });
    }
};
WatchedWaits waits;

int watchedWait(IdPollEntry *entries, std::size_t count, int timeoutMs)
{
    const std::size_t call = ++waits.calls;
    {
        std::unique_lock lock(waits.mutex);
        if (waits.sawReadable) {
            waits.sawReadable = false;
            ++waits.passes;
        }
        waits.changed.notify_all();
        waits.changed.wait_for(lock, std::chrono::seconds(5), [&] { return call <= waits.letThrough; });
    }
    if (waits.fails) {
        SetLastSocketError(IdErrorWouldBlock);  // any failure but an interruption
        return -1;
    }
    const int ready = IdPoll(entries, count, timeoutMs);
    if (ready > 0 && entries[0].revents != 0) {
        ++waits.readable;
        std::lock_guard lock(waits.mutex);
        waits.sawReadable = true;
    }
    return ready;
}

// One binding on an ephemeral loopback port, and a listener on it (started by
// the test) that records what it delivers, through the watched wait.
class WatchedListener {
public:
    WatchedListener()
    {
        waits.Reset();
        binding.IP = "127.0.0.1";
        binding.AllocateAndBind(false);
    }
    std::uint16_t Port() { return binding.Socket().LocalAddress().port; }
    // Whether `count` datagrams have been delivered within five seconds.
    bool DeliveredWithin(std::size_t count)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return delivered.size() >= count; });
    }

    TIdSocketHandle binding;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> delivered;
    // Last, so it is joined before what its read step uses goes.
    TIdUDPListenerThread listener{{&binding},
                                  8192,
                                  [this](IdMemoryStream &data, TIdSocketHandle &) {
                                      {
                                          std::lock_guard lock(mutex);
                                          delivered.push_back(data.ReadRemaining());
                                      }
                                      changed.notify_all();
                                  },
                                  nullptr,
                                  watchedWait};
};

// A client that has sent once to `target`; returns the port it sent from.
std::uint16_t sendOnce(TIdUDPClient &client, const LoopbackPeer &target)
{
    client.Host = "127.0.0.1";
    client.Port = target.Port();
    client.Send("x");
    auto sent = target.Receive();
    if (!sent)
        throw std::runtime_error("nothing was sent");
    return sent->fromPort;
}

}  // namespace

TEST(Resolver, TargetsAreResolvedAsTheToolDocuments)
{
    constexpr std::uint32_t Named = 0x0A0B0C0D;  // what the name service answers
    struct Case {
        const char *host;
        std::optional<std::uint32_t> address;  // nothing: looked up as a name
    } cases[] = {
        {"localhost", INADDR_LOOPBACK},
        {"LOCALHOST", INADDR_LOOPBACK},
        {"LocalHost", INADDR_LOOPBACK},
        {"lOCALHOSt", INADDR_LOOPBACK},
        {"127.0.0.1", INADDR_LOOPBACK},
        {"0.0.0.0", 0},
        {"255.255.255.255", 0xFFFFFFFF},
        {"10.20.30.40", 0x0A141E28},
        {"010.0.0.1", 0x0A000001},
        {"0127.0.0.1", INADDR_LOOPBACK},
        {"000000000255.00.0.0001", 0xFF000001},
        {"127.1", {}},
        {"127.0.1", {}},
        {"2130706433", {}},
        {"0x7f.0.0.1", {}},
        {"127.0.0.0x1", {}},
        {"256.0.0.1", {}},
        {"1.2.3.256", {}},
        {"1.2.3.4.5", {}},
        {"1.2.3.", {}},
        {".1.2.3", {}},
        {"1..2.3", {}},
        {"1.2.3.4 ", {}},
        {" 1.2.3.4", {}},
        {"+1.2.3.4", {}},
        {"1.2.3.-4", {}},
        {"\xef\xbc\x91.2.3.4", {}},
        {"localhost.", {}},
        {"localhost ", {}},
        {"localhos", {}},
        {"example.test", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        RecordingLookup lookup(Named);
        EXPECT_EQ(IdResolveHost(c.host, lookup), c.address.value_or(Named));
        EXPECT_EQ(lookup.names, c.address ? std::vector<std::string>{} : std::vector<std::string>{c.host});
        if (c.address) {
            EXPECT_EQ(IdResolveHost(c.host), *c.address) << "through the system";
        }
    }
}

TEST(Resolver, AHostTheNameServiceDoesNotKnowThrows)
{
    RecordingLookup silent(std::nullopt);
    EXPECT_THROW(IdResolveHost("nosuchhost.test", silent), EIdHostNotFound);
    EXPECT_EQ(silent.names, std::vector<std::string>{"nosuchhost.test"});
}

TEST(Resolver, UnresolvableHostsThrow)
{
    for (const char *host : {"", "nosuchhost.invalid", "256.1.1.1.invalid", "1.2.3.4.invalid", "127.1", "0x7f.0.0.1",
                             "2130706433", "1.2.3.4 "})
        EXPECT_THROW(IdResolveHost(host), EIdHostNotFound) << host;
    EXPECT_THROW(IdResolveHost(std::string("127.0.0.1\0x", 11)), EIdHostNotFound);
}

TEST(Peer, AddressesReadAsDottedDecimalHighByteFirst)
{
    struct Case {
        std::uint32_t address;
        const char *text;
    } cases[] = {
        {0, "0.0.0.0"},
        {INADDR_LOOPBACK, "127.0.0.1"},
        {0xFFFFFFFF, "255.255.255.255"},
        {0x0A141E28, "10.20.30.40"},
        {0xC0A80001, "192.168.0.1"},
        {0x01000080, "1.0.0.128"},
    };
    for (const auto &c : cases)
        EXPECT_EQ((IdPeer{c.address, 0}.AddressText()), c.text);
}

TEST(Platform, AThreadKeptOnOneCpuRunsThereAndIsFreeAgainOnTheProcesssCpus)
{
    // On a thread of its own, so that the test runner's stays as it was.
    std::vector<int> before, kept, after;
    int ranOn = -2;
    bool keptOk = false, freed = false;
    std::thread([&] {
        before = IdThreadCpus();
        if (before.empty())
            return;
        keptOk = IdKeepThreadOnCpu(before.back());
        kept = IdThreadCpus();
        ranOn = IdCurrentCpu();
        freed = IdFreeThread();
        after = IdThreadCpus();
    }).join();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(keptOk);
    EXPECT_EQ(kept, std::vector<int>{before.back()});
    EXPECT_EQ(ranOn, before.back());
    EXPECT_TRUE(freed);
    EXPECT_EQ(after, before);
    for (int cpu : before)
        EXPECT_TRUE(IdProcessAllowsCpu(cpu)) << cpu;
    EXPECT_FALSE(IdProcessAllowsCpu(-1));
    EXPECT_FALSE(IdKeepThreadOnCpu(-1));
}

TEST(Lock, KeepsOutEveryOtherThreadWhileHeld)
{
    // Unlocked read-modify-writes from four threads lose increments at once.
    IdMutex mutex;
    long long count = 0;
    constexpr int Threads = 4, Each = 50000;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < Each; ++i) {
                IdLock lock(mutex);
                const long long seen = count;
                std::atomic_signal_fence(std::memory_order_seq_cst);
                count = seen + 1;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(count, static_cast<long long>(Threads) * Each);
}

TEST(Lock, AConditionLosesNoWakeUpBetweenTwoThreadsTakingTurns)
{
    // Each turn is handed over under the lock and then notified, the
    // pattern of the window thread's hand-offs: a lost wake-up leaves one
    // side asleep, and the bounded waits then end the test instead of
    // hanging it.
    IdMutex mutex;
    IdCondition changed;
    int turn = 0;  // guarded by mutex; 0: the main thread's turn, 1: the other's
    constexpr int Turns = 20000;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<int> otherTook = 0;
    std::thread other([&] {
        for (int i = 0; i < Turns; ++i) {
            IdLock lock(mutex);
            while (turn != 1)
                if (!lock.WaitUntil(changed, giveUp))
                    return;
            turn = 0;
            ++otherTook;
            changed.notify_all();
        }
    });
    int took = 0;
    for (; took < Turns; ++took) {
        IdLock lock(mutex);
        turn = 1;
        changed.notify_all();
        bool timedOut = false;
        while (turn != 0 && !timedOut)
            timedOut = !lock.WaitUntil(changed, giveUp);
        if (timedOut)
            break;
    }
    other.join();
    EXPECT_EQ(took, Turns);
    EXPECT_EQ(otherTook.load(), Turns);
}

TEST(Lock, ATimedWaitNobodyEndsLastsItsWholeTimeAndANotificationEndsOneEarly)
{
    using namespace std::chrono;
    IdMutex mutex;
    IdCondition changed;
    // Lengths under a system tick, around one, and several.
    for (const milliseconds length : {milliseconds(1), milliseconds(15), milliseconds(40)}) {
        SCOPED_TRACE(length.count());
        const auto start = steady_clock::now();
        const auto until = start + length;
        IdLock lock(mutex);
        // Only "ended" returns may come early, and those must be retried.
        while (lock.WaitUntil(changed, until)) {
        }
        EXPECT_GE(steady_clock::now(), until);
    }

    bool ready = false;  // guarded by mutex
    std::thread notifier([&] {
        IdLock lock(mutex);
        ready = true;
        changed.notify_one();
    });
    {
        IdLock lock(mutex);
        const auto until = steady_clock::now() + seconds(60);
        bool inTime = true;
        while (!ready && inTime)
            inTime = lock.WaitUntil(changed, until);
        EXPECT_TRUE(ready);
        EXPECT_TRUE(inTime);
    }
    notifier.join();
}

TEST(Pause, LastsItsLengthUnlessEndedAndAnEndedPauseReturnsAtOnce)
{
    using namespace std::chrono;
    IdPause pause;
    const auto start = steady_clock::now();
    pause.For(milliseconds(30));
    EXPECT_GE(steady_clock::now() - start, milliseconds(30));

    // A long pause cut short from another thread; then every later one.
    std::thread ender([&] { pause.End(); });
    const auto cut = steady_clock::now();
    pause.For(seconds(60));
    ender.join();
    pause.For(seconds(60));
    EXPECT_LT(steady_clock::now() - cut, seconds(60));
}

TEST(WakeEvent, ASignalWakesTheWaitUntilResetHoweverOftenItCame)
{
    IdWakeEvent wake;
    EXPECT_FALSE(readable(wake.Handle(), 0));
    EXPECT_FALSE(wake.Reset());
    // Enough signals to fill a socket's receive buffer where the wake-up is one.
    for (int signals : {1, 3, 5000}) {
        SCOPED_TRACE(signals);
        for (int i = 0; i < signals; ++i)
            wake.Signal();
        EXPECT_TRUE(readable(wake.Handle(), 5000));
        EXPECT_TRUE(wake.Reset());
        EXPECT_FALSE(readable(wake.Handle(), 0));
        EXPECT_FALSE(wake.Reset());
    }
}

TEST(WakeEvent, WakesAThreadWaitingWithoutLimitAndNoStrangerDoes)
{
    IdWakeEvent wake;
    // Where the wake-up is a loopback socket, a datagram from anyone else
    // must not count as a signal.
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (::getsockname(wake.Handle(), reinterpret_cast<sockaddr *>(&self), &len) == 0) {
        LoopbackPeer stranger;
        stranger.SendTo(ntohs(self.sin_port), "x");
        EXPECT_FALSE(readable(wake.Handle(), 200));
        EXPECT_FALSE(wake.Reset());
    }

    std::atomic<bool> woken = false;
    std::thread waiter([&] { woken = readable(wake.Handle(), -1); });
    wake.Signal();
    waiter.join();
    EXPECT_TRUE(woken);
}

TEST(Port, OutOfRangeIsRefusedNotWrapped)
{
    EXPECT_EQ(IdCheckPort(0), 0);
    EXPECT_EQ(IdCheckPort(65535), 65535);
    EXPECT_THROW(IdCheckPort(-1), EIdException);
    EXPECT_THROW(IdCheckPort(65536), EIdException);
    EXPECT_THROW(IdCheckPort(75535), EIdException);
}

TEST(Server, SecondServerOnTheSamePortFailsAndStaysOff)
{
    DirectSynchronizer sync;
    TIdUDPServer first(sync);
    first.DefaultPort = 0;
    first.SetActive(true);
    ASSERT_TRUE(first.Active());
    int port = first.Bindings()[0]->Socket().LocalAddress().port;
#ifdef _WIN32
    // Without the claim a later socket could take the port over from it;
    // Wine cannot show that, but it tells whether the claim was made.
    BOOL exclusive = FALSE;
    int size = sizeof exclusive;
    ASSERT_EQ(::getsockopt(first.Bindings()[0]->Socket().Handle(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                           reinterpret_cast<char *>(&exclusive), &size),
              0)
        << IdLastError();
    EXPECT_TRUE(exclusive) << "the server's port is not claimed exclusively";
#endif

    TIdUDPServer second(sync);
    second.DefaultPort = port;
    EXPECT_THROW(second.SetActive(true), EIdCouldNotBindSocket);
    EXPECT_FALSE(second.Active());

    // A plain socket cannot take a specific address on that port either.
    EXPECT_THROW(LoopbackPeer{static_cast<std::uint16_t>(port)}, std::runtime_error);
}

TEST(Server, PortOutsideTheRangeFailsToStart)
{
    DirectSynchronizer sync;
    for (int port : {-1, 65536, 70000}) {
        TIdUDPServer server(sync);
        server.DefaultPort = port;
        EXPECT_THROW(server.SetActive(true), EIdException) << port;
        EXPECT_FALSE(server.Active());
    }
}

TEST(Server, DeliversEachDatagramWithItsSenderAndAnswersFromTheBoundPort)
{
    EchoServer echo;
    LoopbackPeer a;
    LoopbackPeer b(0, "127.0.0.2");
    a.SendTo(echo.Port(), "first");
    b.SendTo(echo.Port(), std::string("z\0z", 3));
    ASSERT_TRUE(echo.WaitFor(2));

    EXPECT_EQ(echo.received[0].bytes, "first");
    EXPECT_EQ(echo.received[0].peerIP, "127.0.0.1");
    EXPECT_EQ(echo.received[0].peerPort, a.Port());
    EXPECT_EQ(echo.received[1].bytes, std::string("z\0z", 3));
    EXPECT_EQ(echo.received[1].peerIP, fromAddressOf(b));
    EXPECT_EQ(echo.received[1].peerPort, b.Port());

    auto answerA = a.Receive();
    ASSERT_TRUE(answerA);
    EXPECT_EQ(answerA->bytes, "first");
    EXPECT_EQ(answerA->fromPort, echo.Port());
    auto answerB = b.Receive();
    ASSERT_TRUE(answerB);
    EXPECT_EQ(answerB->bytes, std::string("z\0z", 3));
}

TEST(Server, ABindingWithoutAnAddressTakesDatagramsSentToAnyLocalAddress)
{
    EchoServer echo({}, "");
    LoopbackPeer peer;
    for (const char *to : {"127.0.0.1", "127.0.0.2"}) {
        peer.SendTo(echo.Port(), to, to);
        auto answer = peer.Receive();
        ASSERT_TRUE(answer) << "nothing came back from " << to;
        EXPECT_EQ(answer->bytes, to);
    }
    ASSERT_TRUE(echo.WaitFor(2));
    EXPECT_EQ(echo.received[0].bytes, "127.0.0.1");
    EXPECT_EQ(echo.received[1].bytes, "127.0.0.2");
}

// Every 127.x.y.z is an address of this host on Linux and on Windows.
const char *const OwnLoopbackAddresses[] = {"127.0.0.1", "127.0.0.2", "127.1.2.3"};

// Where an answer to a datagram sent to `to` comes from.
std::string answerSourceFor(const char *to)
{
    return SystemSendsFromTheAddressAsked() ? to : "127.0.0.1";
}

TEST(Socket, EachDatagramOfABatchTellsTheAddressItWasSentTo)
{
    IdUdpSocket socket;
    socket.Bind(INADDR_ANY, 0);
    ASSERT_TRUE(socket.ReportDestinations());
    const std::uint16_t port = socket.LocalAddress().port;
    LoopbackPeer peer;
    for (const char *to : OwnLoopbackAddresses)
        peer.SendTo(port, to, to);
    // The last one is there once the socket shows it: each comes in order.
    std::vector<std::string> seen;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.size() < std::size(OwnLoopbackAddresses) && std::chrono::steady_clock::now() < until) {
        if (!readable(socket.Handle(), 100))
            continue;
        char buffers[3][64];
        IdDatagramSlot slots[3];
        for (int i = 0; i < 3; ++i)
            slots[i] = {buffers[i], sizeof buffers[i]};
        for (std::size_t i = 0, got = socket.ReceiveQueued(slots, 3); i < got; ++i) {
            EXPECT_EQ(std::string(slots[i].buffer, slots[i].length), (IdPeer{slots[i].toAddress, 0}.AddressText()));
            EXPECT_EQ(slots[i].fromPort, peer.Port());
            seen.emplace_back(slots[i].buffer, slots[i].length);
        }
    }
    EXPECT_EQ(seen, std::vector<std::string>(std::begin(OwnLoopbackAddresses), std::end(OwnLoopbackAddresses)));
}

TEST(Server, AnAnswerLeavesFromTheAddressItsDatagramWasSentTo)
{
    EchoServer echo({}, "");
    for (const char *to : OwnLoopbackAddresses) {
        SCOPED_TRACE(to);
        LoopbackPeer open;
        open.SendTo(echo.Port(), to, to);
        auto seen = open.Receive();
        ASSERT_TRUE(seen);
        EXPECT_EQ((IdPeer{seen->fromAddress, 0}.AddressText()), answerSourceFor(to));
        EXPECT_EQ(seen->fromPort, echo.Port());

        // A connected socket takes datagrams from the address it wrote to only.
        if (answerSourceFor(to) != to)
            continue;
        LoopbackPeer connected;
        connected.Connect(echo.Port(), to);
        connected.Send(to);
        auto heard = connected.Receive();
        ASSERT_TRUE(heard) << "the connected sender heard no answer";
        EXPECT_EQ(heard->bytes, to);
    }
}

TEST(Server, EachDatagramOfABatchIsAnsweredFromItsOwnDestination)
{
    QueuedServer server("");
    LoopbackPeer peer;
    peer.SendTo(server.Port(), "first", "127.0.0.1");
    // The rest gathers in the socket meanwhile and goes over in one hand-off.
    ASSERT_TRUE(server.HandOffWaiting());
    const char *const burst[] = {"127.1.2.3", "127.0.0.2", "127.0.0.1", "127.0.0.2", "127.0.0.9"};
    for (const char *to : burst)
        peer.SendTo(server.Port(), to, to);
    ASSERT_TRUE(server.HandleUntil(1 + std::size(burst)));

    ASSERT_TRUE(peer.Receive());  // the answer to "first"
    for (const char *to : burst) {
        SCOPED_TRACE(to);
        auto answer = peer.Receive();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->bytes, to);
        EXPECT_EQ((IdPeer{answer->fromAddress, 0}.AddressText()), answerSourceFor(to));
    }
}

TEST(Socket, ASourceAddressThatIsNotTheHostsLeavesTheChoiceToTheSystem)
{
    IdUdpSocket socket;
    socket.Bind(INADDR_ANY, 0);
    LoopbackPeer peer;
    constexpr std::uint32_t Foreign = 0xC0000263;  // 192.0.2.99, kept for documentation
    socket.SendTo({INADDR_LOOPBACK, peer.Port()}, "gone", 4, Foreign);
    auto got = peer.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->bytes, "gone");
    EXPECT_EQ(got->fromAddress, INADDR_LOOPBACK);
}

TEST(Socket, AnAddressIsTheHostsOwnWhenTheSystemSendsToItFromIt)
{
    EXPECT_TRUE(IdIsOwnAddress(INADDR_LOOPBACK, 9));
    EXPECT_FALSE(IdIsOwnAddress(0xC0000263, 9));  // 192.0.2.99, kept for documentation
}

TEST(Binding, ItsPeerIsItselfOnlyWhenAtItsOwnPortFromAnAddressOfThisHost)
{
    TIdSocketHandle binding;
    binding.AllocateAndBind(false);
    const std::uint16_t own = binding.Socket().LocalAddress().port;
    const std::uint16_t other = own == 65535 ? 1 : own + 1;
    constexpr std::uint32_t Foreign = 0xC0000263;  // 192.0.2.99
    struct Case {
        const char *what;
        IdPeer peer;
        std::uint32_t destination;
        bool self;
    } cases[] = {
        {"loopback at its port", {INADDR_LOOPBACK, own}, INADDR_LOOPBACK, true},
        {"another loopback address at its port", {0x7F000002, own}, INADDR_LOOPBACK, true},
        {"the last loopback address, destination untold", {0x7FFFFFFE, own}, 0, true},
        {"the any address at its port", {INADDR_ANY, own}, INADDR_LOOPBACK, true},
        {"its own destination at its port", {Foreign, own}, Foreign, true},
        {"a foreign address at its port", {Foreign, own}, INADDR_LOOPBACK, false},
        {"loopback at another port", {INADDR_LOOPBACK, other}, INADDR_LOOPBACK, false},
        {"its own destination at another port", {Foreign, other}, Foreign, false},
    };
    for (const auto &c : cases) {
        binding.SetPeer(c.peer, c.destination);
        EXPECT_EQ(binding.PeerIsSelf(), c.self) << c.what;
    }
}

TEST(Server, OversizedDatagramIsDroppedAndTheNextOneIsDelivered)
{
    EchoServer echo;
    LoopbackPeer peer;
    peer.SendTo(echo.Port(), std::string(8193, 'x'));
    peer.SendTo(echo.Port(), std::string(8192, 'y'));
    peer.SendTo(echo.Port(), "");
    ASSERT_TRUE(echo.WaitFor(2));

    ASSERT_EQ(echo.received.size(), 2u);
    EXPECT_EQ(echo.received[0].bytes, std::string(8192, 'y'));
    EXPECT_EQ(echo.received[1].bytes, "");
}

TEST(Server, AHandlerThatThrowsCostsOnlyItsOwnDatagram)
{
    EchoServer echo([] { throw std::runtime_error("handler failed"); });
    LoopbackPeer peer;
    peer.SendTo(echo.Port(), "one");
    peer.SendTo(echo.Port(), "two");
    ASSERT_TRUE(echo.WaitFor(2));
    EXPECT_EQ(echo.received[1].bytes, "two");
}

TEST(Server, ABurstIsHandledOneDatagramAtATimeInOrderEachWithItsOwnSender)
{
    QueuedServer server;
    LoopbackPeer a, b;
    a.SendTo(server.Port(), "first");
    // While that one waits for the window thread, the burst gathers in the
    // socket and goes over in one hand-off.
    ASSERT_TRUE(server.HandOffWaiting());
    a.SendTo(server.Port(), "one");
    b.SendTo(server.Port(), "two");
    a.SendTo(server.Port(), std::string(8193, 'x'));
    b.SendTo(server.Port(), "three");
    a.SendTo(server.Port(), "");
    b.SendTo(server.Port(), "four");
    ASSERT_TRUE(server.HandleUntil(6));

    struct Expected {
        std::string bytes;
        std::uint16_t from;
    } expected[] = {{"first", a.Port()}, {"one", a.Port()}, {"two", b.Port()},
                    {"three", b.Port()}, {"", a.Port()},    {"four", b.Port()}};
    ASSERT_EQ(server.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto &got = server.records[i];
        EXPECT_EQ(got.bytes, expected[i].bytes);
        EXPECT_EQ(got.size, expected[i].bytes.size());
        EXPECT_EQ(got.position, 0u);
        EXPECT_EQ(got.peerPort, expected[i].from);
        EXPECT_EQ(got.thread, std::this_thread::get_id());
    }
}

TEST(Server, BurstsAfterASteadyPaceAreHandledExactlyThoughStreamsTradePlacesOverDroppedDatagrams)
{
    QueuedServer server;
    LoopbackPeer peer;
    std::vector<std::string> sent;
    // A steady pace: one datagram a hand-off, so the next receive asks for few.
    for (int i = 0; i < 5; ++i) {
        sent.push_back("single " + std::to_string(i));
        peer.SendTo(server.Port(), sent.back());
        ASSERT_TRUE(server.HandleUntil(sent.size()));
    }
    // Then bursts larger than a batch, gathered in the socket while a
    // hand-off waits, with datagrams too large among them (the kept ones
    // trade streams with them) and lengths that rise and fall.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        sent.push_back("hold " + std::to_string(round));
        peer.SendTo(server.Port(), sent.back());
        ASSERT_TRUE(server.HandOffWaiting());
        for (int i = 0; i < 45; ++i) {
            std::string datagram;
            if (i % 17 == 3 + round)
                datagram = std::string(8193, 'x');
            else if (i == 30)
                datagram = std::string(8192, 'L');
            else
                datagram = std::string(static_cast<std::size_t>((i * 37 + round * 11) % 200),
                                       static_cast<char>('a' + i % 26));
            peer.SendTo(server.Port(), datagram);
            if (datagram.size() <= 8192)
                sent.push_back(datagram);
        }
        ASSERT_TRUE(server.HandleUntil(sent.size()));
    }
    ASSERT_EQ(server.records.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server.records[i].size, sent[i].size());
        EXPECT_TRUE(server.records[i].bytes == sent[i]);
    }
}

TEST(Server, SwitchingOffWithABatchPendingNeitherHangsNorRunsIt)
{
    QueuedServer server;
    LoopbackPeer peer;
    for (const char *text : {"one", "two", "three"})
        peer.SendTo(server.Port(), text);
    ASSERT_TRUE(server.HandOffWaiting());
    EXPECT_TRUE(server.SwitchOffWithoutServicing()) << "the listener waited for the window thread";
    EXPECT_FALSE(server.server.Active());
    server.queue.RunPending();
    EXPECT_TRUE(server.records.empty());
}

TEST(Server, SwitchingOffWhileTheListenerWaitsForTheWindowThreadEndsIt)
{
    QueuedServer server;
    LoopbackPeer peer;
    peer.SendTo(server.Port(), "first");
    ASSERT_TRUE(server.HandOffWaiting());
    // The next datagram makes the listener wait for the first to be handled.
    peer.SendTo(server.Port(), "second");
    ASSERT_TRUE(server.queue.CallerWaits());
    EXPECT_TRUE(server.SwitchOffWithoutServicing()) << "the listener went on waiting for the window thread";
    server.queue.RunPending();
    EXPECT_TRUE(server.records.empty());
}

TEST(Server, SwitchingOffReleasesThePort)
{
    DirectSynchronizer sync;
    TIdUDPServer server(sync);
    server.DefaultPort = 0;
    server.SetActive(true);
    int port = server.Bindings()[0]->Socket().LocalAddress().port;
    server.SetActive(false);
    EXPECT_FALSE(server.Active());
    EXPECT_NO_THROW(LoopbackPeer{static_cast<std::uint16_t>(port)});
}

TEST(Listener, AWaitThatKeepsFailingIsTriedAgainAfterAPauseAndNotAtOnce)
{
    WatchedListener watched;
    waits.fails = true;
    watched.listener.Start();
    std::this_thread::sleep_for(CountingWindow);
    const std::size_t calls = waits.calls;
    EXPECT_GE(calls, 1u);
    EXPECT_LE(calls, MostAttemptsInTheWindow);
    EXPECT_GE(watched.listener.Failures(), 1u);

    // Once the wait works again, so does the listener.
    waits.fails = false;
    LoopbackPeer peer;
    peer.SendTo(watched.Port(), "after");
    ASSERT_TRUE(watched.DeliveredWithin(1));
    std::lock_guard lock(watched.mutex);
    EXPECT_EQ(watched.delivered, std::vector<std::string>{"after"});
}

TEST(Listener, AnIdleListenerWakesOnlyForItsStopCheck)
{
    WatchedListener watched;
    watched.listener.Start();
    std::this_thread::sleep_for(CountingWindow);
    const std::size_t calls = waits.calls;
    EXPECT_GE(calls, 1u);
    EXPECT_LE(calls, MostIdleWaitsInTheWindow);
    EXPECT_EQ(watched.listener.Failures(), 0u);
}

// A pass may take nothing to hand over: the listener must go on listening
// after it. Each datagram here is alone in its pass, so the pass delivers
// nothing at all.
TEST(Listener, APassThatDeliversNothingLeavesTheSocketListenedTo)
{
    const std::size_t dropped[] = {8193, 65507};
    WatchedListener watched;
    watched.listener.Start();
    LoopbackPeer peer;
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < std::size(dropped); ++i) {
        SCOPED_TRACE(dropped[i]);
        peer.SendTo(watched.Port(), std::string(dropped[i], 'x'));
        ASSERT_TRUE(waits.PassesDone(2 * i + 1)) << "the listener did not come back to wait after the pass";
        EXPECT_FALSE(readable(watched.binding.Socket().Handle(), 0)) << "the pass left the datagram in the socket";
        {
            std::lock_guard lock(watched.mutex);
            EXPECT_EQ(watched.delivered, sent) << "the dropped datagram was delivered";
        }
        sent.push_back("after " + std::to_string(dropped[i]));
        peer.SendTo(watched.Port(), sent.back());
        ASSERT_TRUE(watched.DeliveredWithin(sent.size())) << "nothing was delivered after the pass";
        ASSERT_TRUE(waits.PassesDone(2 * i + 2));
    }
    std::lock_guard lock(watched.mutex);
    EXPECT_EQ(watched.delivered, sent);
    EXPECT_EQ(watched.listener.Failures(), 0u);
}

// The listener takes the next datagrams while the window thread handles
// the batch before them, and hands them over as one batch once that is
// done. When datagrams come faster than one a hand-off, it takes what came
// meanwhile at once, without a wait on the socket, which would only wake it
// to wait for the hand-off; otherwise it waits on the socket, so that an
// idle pace costs no receive that finds nothing. Each batch is one
// hand-off, all in order, one at a time.
TEST(Listener, TakesTheNextBatchWhileTheWindowThreadHandlesOneAndWhatCameMeanwhileWithoutAWait)
{
    // Counts the hand-offs, so that each datagram can tell which one brought
    // it, and the listener's waits for them.
    class CountingQueue : public HandOffQueue {
    public:
        void Queue(IdHandOff &handOff) override
        {
            ++queued;
            HandOffQueue::Queue(handOff);
        }
        bool Await(IdHandOff &handOff, std::stop_token stop) override
        {
            const int n = awaited.load();
            if (n < static_cast<int>(std::size(waitsBefore)))
                waitsBefore[n] = waits.calls.load();
            ++awaited;
            return HandOffQueue::Await(handOff, stop);
        }
        std::atomic<int> queued = 0;
        std::atomic<int> awaited = 0;
        // How many readiness waits the listener had begun when it began each wait for a hand-off.
        std::atomic<std::size_t> waitsBefore[4] = {};
    };
    waits.Reset();
    TIdSocketHandle binding;
    binding.IP = "127.0.0.1";
    binding.AllocateAndBind(false);
    const std::uint16_t port = binding.Socket().LocalAddress().port;
    const IdNativeSocket socket = binding.Socket().Handle();
    CountingQueue queue;
    // Whether the listener has begun its `count`th wait for a hand-off
    // within five seconds, and had taken everything out of the socket before.
    auto awaitingWithTheSocketEmpty = [&](int count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (queue.awaited.load() < count)
            if (std::chrono::steady_clock::now() >= until)
                return false;
        return !readable(socket, 0);
    };
    LoopbackPeer peer;
    // Loopback hands a datagram to its socket from the sending CPU's queue,
    // which under load is worked off after the send has returned: these are
    // sent from one CPU and followed there by a marker to a socket of the
    // test's own, and once that has come they are in theirs.
    LoopbackPeer marker;
    auto sendAndSeeArrive = [&](std::initializer_list<const char *> datagrams) {
        const bool kept = IdKeepThreadOnCpu(IdCurrentCpu());
        for (const char *d : datagrams)
            peer.SendTo(port, d);
        peer.SendTo(marker.Port(), "marker");
        const bool arrived = marker.Receive().has_value();
        if (kept)
            IdFreeThread();
        return arrived;
    };
    // On this thread, which services the queue: each datagram with its hand-off.
    std::vector<std::pair<std::string, int>> delivered;
    TIdUDPListenerThread listener{{&binding},
                                  8192,
                                  [&](IdMemoryStream &data, TIdSocketHandle &) {
                                      delivered.emplace_back(data.ReadRemaining(), queue.queued.load());
                                  },
                                  &queue,
                                  watchedWait};
    // Runs what the listener hands over: a hand-off it makes while one runs
    // may run in the same turn.
    auto runHandOffs = [&] {
        if (readable(queue.Handle(), 5000))
            queue.RunPending();
    };
    auto deliveredWithin = [&](std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (delivered.size() < count && std::chrono::steady_clock::now() < until)
            if (readable(queue.Handle(), 100))
                queue.RunPending();
        return delivered.size() >= count;
    };

    // The first wait takes "first"; the second is held until "a" to "c" are in the socket.
    waits.LetThrough(1);
    listener.Start();
    peer.SendTo(port, "first");
    ASSERT_TRUE(waits.CallsBeyond(1));
    ASSERT_TRUE(sendAndSeeArrive({"a", "b", "c"}));
    waits.LetThrough(2);
    // Taken while "first" is still in hand, before the listener waits for it.
    ASSERT_TRUE(awaitingWithTheSocketEmpty(1));
    EXPECT_EQ(queue.queued.load(), 1);
    // "d" and "e" come while the listener waits on the hand-off of "first".
    ASSERT_TRUE(sendAndSeeArrive({"d", "e"}));
    runHandOffs();
    // Taken once "first" was done, with no third wait.
    ASSERT_TRUE(awaitingWithTheSocketEmpty(2));
    EXPECT_EQ(queue.waitsBefore[1].load(), 2u);
    ASSERT_TRUE(deliveredWithin(6));
    // Having found nothing more after "e", it waits on the socket again.
    ASSERT_TRUE(waits.CallsBeyond(2));
    waits.LetThrough(SIZE_MAX);
    peer.SendTo(port, "last");
    ASSERT_TRUE(deliveredWithin(7));

    EXPECT_EQ(delivered, (std::vector<std::pair<std::string, int>>{
                             {"first", 1}, {"a", 2}, {"b", 2}, {"c", 2}, {"d", 3}, {"e", 3}, {"last", 4}}));
    // Woken by "first", by "a" and by "last"; not by "d", which came while
    // the batch of three was on its way.
    EXPECT_EQ(waits.readable, 3u);
    EXPECT_EQ(listener.Failures(), 0u);
    listener.Stop();
    listener.WaitFor();
}

TEST(Client, EverySendLeavesFromOneSystemGivenPort)
{
    LoopbackPeer peer;
    TIdUDPClient client;
    client.Host = "LOCALHOST";
    client.Port = peer.Port();
    EXPECT_FALSE(client.HandleAllocated());

    std::vector<std::uint16_t> ports;
    for (const std::string payload : {"a", "", "\xbc\xdb\xbd\xc5"}) {
        client.Send(payload);
        auto got = peer.Receive();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->bytes, payload);
        ports.push_back(got->fromPort);
    }
    EXPECT_NE(ports[0], 0);
    EXPECT_EQ(ports[0], ports[1]);
    EXPECT_EQ(ports[1], ports[2]);
    EXPECT_EQ(client.LocalAddress().port, ports[0]);
}

TEST(Client, ReceiveReturnsTheFirstDatagramWhoeverSentItOrEmptyAfterTheTimeout)
{
    LoopbackPeer target, stranger;
    TIdUDPClient client;
    std::uint16_t clientPort = sendOnce(client, target);

    EXPECT_EQ(client.ReceiveString(20), "");

    stranger.SendTo(clientPort, "from a stranger");
    target.SendTo(clientPort, "from the target");
    EXPECT_EQ(client.ReceiveString(100), "from a stranger");
    EXPECT_EQ(client.ReceiveString(100), "from the target");
}

TEST(Client, OversizedReplyThrowsAndTheNextReceiveWorks)
{
    LoopbackPeer target;
    TIdUDPClient client;
    std::uint16_t clientPort = sendOnce(client, target);

    target.SendTo(clientPort, std::string(8193, 'r'));
    target.SendTo(clientPort, std::string(8192, 's'));
    EXPECT_THROW(client.ReceiveString(100), EIdPacketTooLarge);
    EXPECT_EQ(client.ReceiveString(100), std::string(8192, 's'));
}

// The client's wait can keep the window thread's hand-offs going: here the
// only way an answer can come is through work handed over during the wait.
TEST(Client, AWaitWithAHookServicesHandOffsUntilItsDatagramComes)
{
    struct QueueHook : IdWaitHook {
        explicit QueueHook(HandOffQueue &queue) : queue(queue) {}
        IdNativeSocket Handle() const override { return queue.Handle(); }
        void Service() override { queue.RunPending(); }
        HandOffQueue &queue;
    };
    HandOffQueue queue;
    QueueHook hook(queue);
    LoopbackPeer target;
    TIdUDPClient client;
    const std::uint16_t clientPort = sendOnce(client, target);

    std::stop_source stop;
    auto listener = HandOverFromAnotherThread(
        queue, [&] { target.SendTo(clientPort, "answered from a hand-off"); }, stop.get_token());
    EXPECT_EQ(client.ReceiveString(5000, &hook), "answered from a hand-off");
    stop.request_stop();  // lets the listener go should the wait have failed
    queue.WakeWaiters();
    ASSERT_EQ(listener.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(listener.get());
}

// A window whose own loop is woken another way (the Win32 window's posted
// message) has the queue's handle signalled only inside the wait: work
// handed over before the wait began must still be serviced there.
TEST(Client, AWaitServicesWorkQueuedBeforeItBeganWhereTheHandleIsSignalledOnlyInWaits)
{
    struct PostedWindow : WindowHandOff {
        PostedWindow() { WakenByWorkQueued(); }
    };
    PostedWindow window;
    LoopbackPeer target;
    TIdUDPClient client;
    const std::uint16_t clientPort = sendOnce(client, target);

    std::promise<void> queued;
    std::stop_source stop;
    auto listener = std::async(std::launch::async, [&] {
        auto handOff = QueueWork(window, [&] { target.SendTo(clientPort, "answered from a hand-off"); });
        queued.set_value();
        return window.Await(*handOff, stop.get_token());
    });
    ASSERT_EQ(queued.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(client.ReceiveString(5000, &window), "answered from a hand-off");
    stop.request_stop();  // lets the listener go should the wait have failed
    window.WakeWaiters();
    ASSERT_EQ(listener.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(listener.get());
}

TEST(Client, AHookThatAlwaysHasWorkDoesNotStretchTheWait)
{
    // Stands for hand-offs arriving without a pause: its handle stays
    // readable however often it is serviced (for ten seconds, so that a wait
    // that ignores its limit still ends and the test can report it).
    struct BusyHook : IdWaitHook {
        BusyHook() { wake.Signal(); }
        IdNativeSocket Handle() const override { return wake.Handle(); }
        void Service() override
        {
            ++serviced;
            if (std::chrono::steady_clock::now() > givesUp)
                wake.Reset();
        }
        IdWakeEvent wake;
        std::atomic<int> serviced = 0;
        const std::chrono::steady_clock::time_point givesUp = std::chrono::steady_clock::now()
                                                              + std::chrono::seconds(10);
    };
    BusyHook hook;
    LoopbackPeer target;
    TIdUDPClient client;
    sendOnce(client, target);
    auto wait = std::async(std::launch::async, [&] { return client.ReceiveString(50, &hook); });
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the wait did not end";
    EXPECT_EQ(wait.get(), "");
    EXPECT_GT(hook.serviced, 0);
}

TEST(Client, SendFailuresThrow)
{
    TIdUDPClient client;
    client.Host = "nosuchhost.invalid";
    client.Port = 9;
    EXPECT_THROW(client.Send("x"), EIdHostNotFound);

    client.Host = "127.0.0.1";
    for (int port : {-1, 65536}) {
        client.Port = port;
        EXPECT_THROW(client.Send("x"), EIdException) << port;
    }

    client.Port = 9;
    EXPECT_THROW(client.Send(std::string(70000, 'x')), EIdSocketError);
    // A send that failed leaves nothing behind for the next receive.
    EXPECT_EQ(client.ReceiveString(20), "");
}
