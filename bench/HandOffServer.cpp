#include "HandOffServer.h"

#include "ThreadCpu.h"

#include "../src/core/udp/IdPlatform.h"

#include <memory>

HandOffServer::HandOffServer(std::string answer) : answer_(std::move(answer)), server_(queue_)
{
    // Its threads are the ones that were not there before it.
    const ThreadCpu::Snapshot before = ThreadCpu::Take();
    server_.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &binding) {
        if (data.Size() < 3)
            return;
        binding.SendTo(binding.PeerIP(), binding.PeerPort(), answer_.data(), answer_.size());
        IdPollEntry pass{};
        pass.fd = queue_.Handle();
        pass.events = POLLIN;
        IdPoll(&pass, 1, 0);
    };
    auto binding = std::make_unique<TIdSocketHandle>();
    binding->IP = "127.0.0.1";
    server_.Bindings().push_back(std::move(binding));
    server_.SetActive(true);
    port_ = server_.Bindings().front()->Socket().LocalAddress().port;
    // Started last, so a failed start leaves no thread to stop. A batch handed
    // off before it runs waits in the queue, whose wake-up stays readable.
    handler_ = std::jthread([this](std::stop_token stop) { handle(stop); });
    handlerId_.wait(0);
    for (const auto &[tid, thread] : ThreadCpu::Take())
        if (before.count(tid) == 0)
            threads_.insert(tid);
}

HandOffServer::~HandOffServer()
{
    server_.SetActive(false);
    handler_.request_stop();
    // An empty job wakes the handler thread for its last look at the stop request.
    queue_.Queue([] {});
    handler_.join();
}

void HandOffServer::handle(std::stop_token stop)
{
    handlerId_ = ThreadCpu::CurrentThread();
    handlerId_.notify_all();
    while (!stop.stop_requested()) {
        IdPollEntry wake{};
        wake.fd = queue_.Handle();
        wake.events = POLLIN;
        if (IdPoll(&wake, 1, -1) > 0)
            queue_.RunPending();
    }
}
