#include "HandOffServer.h"

#include "LoopbackServer.h"
#include "ThreadCpu.h"

#include "../src/core/udp/IdPlatformSockets.h"

HandOffServer::HandOffServer(std::string answer) : answer_(std::move(answer)), server_(queue_)
{
    server_.OnUDPRead = [this](TIdUDPServer *, IdMemoryStream &data, TIdSocketHandle &binding) {
        if (data.Size() < 3)
            return;
        binding.SendToPeer(answer_.data(), answer_.size());
        IdPollEntry pass{};
        pass.fd = queue_.Handle();
        pass.events = POLLIN;
        IdPoll(&pass, 1, 0);
    };
    port_ = StartOnLoopback(server_, threads_);
    // Started last, so a failed start leaves no thread to stop. A batch handed
    // off before it runs waits in the queue, whose wake-up stays readable.
    handler_ = std::jthread([this](std::stop_token stop) { handle(stop); });
    handlerId_.wait(0);
    threads_.insert(handlerId_.load());
}

HandOffServer::~HandOffServer()
{
    server_.SetActive(false);
    handler_.request_stop();
    // An empty job wakes the handler thread for its last look at the stop request.
    queue_.Queue(lastLook_);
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
