#include "IdUDPListenerThread.h"

#include "IdSocketHandle.h"
#include "IdUDPServer.h"

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Datagrams about as close together as the look below lasts make a stream. In
// a stream the next one is usually microseconds away, so the listener first
// looks for it without sleeping, for a short while: a sleep and the wake-up
// after it take longer. Sparser datagrams are waited for asleep.
constexpr std::chrono::microseconds StreamGap{250};
constexpr std::chrono::microseconds StreamWatch{200};

IdPollEntry readable(IdNativeSocket s)
{
    IdPollEntry entry{};
    entry.fd = s;
    entry.events = POLLIN;
    return entry;
}

} // namespace

TIdUDPListenerThread::TIdUDPListenerThread(TIdUDPServer &server, std::size_t bufferSize)
    : server_(server), bufferSize_(bufferSize)
{
}

TIdUDPListenerThread::~TIdUDPListenerThread()
{
    Stop();
    WaitFor();
}

void TIdUDPListenerThread::Start()
{
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void TIdUDPListenerThread::Stop()
{
    thread_.request_stop();
    wake_.Signal();
}

void TIdUDPListenerThread::WaitFor()
{
    if (thread_.joinable())
        thread_.join();
}

void TIdUDPListenerThread::Run(std::stop_token stop)
{
    auto &bindings = server_.Bindings();
    std::vector<IdPollEntry> fds;
    for (auto &b : bindings)
        fds.push_back(readable(b->Socket().Handle()));
    fds.push_back(readable(wake_.Handle()));

    while (!stop.stop_requested()) {
        for (auto &f : fds)
            f.revents = 0;
        if (waitReadable(fds) <= 0)
            continue;
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            if (stop.stop_requested())
                break;
            if (fds[i].revents == 0)
                continue;
            try {
                ReadBinding(*bindings[i], stop);
            } catch (...) {
                // A failed receive or a failing handler costs that one datagram only.
            }
        }
    }
}

int TIdUDPListenerThread::waitReadable(std::vector<IdPollEntry> &fds)
{
    int waitMs = WaitLimitMs;
    if (inStream_) {
        const auto until = Clock::now() + StreamWatch;
        do {
            if (int ready = IdPoll(fds.data(), fds.size(), 0); ready != 0)
                return ready;
        } while (Clock::now() < until);
        --waitMs;  // the look counts towards the wait limit
    }
    return IdPoll(fds.data(), fds.size(), waitMs);
}

void TIdUDPListenerThread::ReadBinding(TIdSocketHandle &binding, std::stop_token stop)
{
    data_.SetSize(bufferSize_);
    IdPeer from;
    std::size_t got = binding.Socket().ReceiveFrom(data_.Memory(), bufferSize_, from);
    const auto now = Clock::now();
    inStream_ = now - lastReceived_ < StreamGap;
    lastReceived_ = now;
    data_.SetSize(got);
    data_.SetPosition(0);
    binding.SetPeer(from);
    if (server_.ThreadedEvent)
        server_.DoUDPRead(data_, binding);
    else
        server_.Synchronizer().Synchronize([&] { server_.DoUDPRead(data_, binding); }, stop);
}
