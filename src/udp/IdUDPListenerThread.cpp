#include "IdUDPListenerThread.h"

#include "IdSocketHandle.h"
#include "IdUDPServer.h"

#include <poll.h>
#include <vector>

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
    std::vector<pollfd> fds;
    for (auto &b : bindings)
        fds.push_back({b->Socket().Handle(), POLLIN, 0});
    fds.push_back({wake_.Handle(), POLLIN, 0});

    while (!stop.stop_requested()) {
        for (auto &f : fds)
            f.revents = 0;
        if (::poll(fds.data(), fds.size(), WaitLimitMs) <= 0)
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

void TIdUDPListenerThread::ReadBinding(TIdSocketHandle &binding, std::stop_token stop)
{
    data_.SetSize(bufferSize_);
    IdPeer from;
    std::size_t got = binding.Socket().ReceiveFrom(data_.Memory(), bufferSize_, from);
    data_.SetSize(got);
    data_.SetPosition(0);
    binding.SetPeer(from);
    if (server_.ThreadedEvent)
        server_.DoUDPRead(data_, binding);
    else
        server_.Synchronizer().Synchronize([&] { server_.DoUDPRead(data_, binding); }, stop);
}
