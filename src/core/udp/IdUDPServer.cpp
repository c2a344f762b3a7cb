/*
 * Switches a UDP server on and off. Going up, it binds every socket and then starts one listener
 * thread, whose read step ends in DoUDPRead. Going down, it joins that thread before the sockets
 * close. A non-null listener_ is what counts as active.
 */
#include "IdUDPServer.h"

#include "IdUDPListenerThread.h"

TIdUDPServer::TIdUDPServer(IdSynchronizer &synchronizer) : synchronizer_(synchronizer)
{
}

TIdUDPServer::~TIdUDPServer()
{
    Deactivate();
    bindings_.clear();
}

void TIdUDPServer::SetActive(bool active)
{
    if (active && !Active())
        Activate();
    else if (!active && Active())
        Deactivate();
}

void TIdUDPServer::Activate()
{
    if (bindings_.empty()) {
        auto binding = std::make_unique<TIdSocketHandle>();
        binding->Port = DefaultPort;
        bindings_.push_back(std::move(binding));
    }
    try {
        for (auto &b : bindings_)
            b->AllocateAndBind(BroadcastEnabled);
    } catch (...) {
        // One failed bind closes the whole set, those already bound included; the binding objects
        // stay for the next try.
        for (auto &b : bindings_)
            b->CloseSocket();
        throw;
    }
    // The listener gets plain pointers, so the objects in bindings_ must outlive it.
    std::vector<TIdSocketHandle *> bindings;
    for (auto &b : bindings_)
        bindings.push_back(b.get());
    auto listener = std::make_unique<TIdUDPListenerThread>(
        std::move(bindings), BufferSize, [this](IdMemoryStream &data, TIdSocketHandle &b) { DoUDPRead(data, b); },
        ThreadedEvent ? nullptr : &synchronizer_);
    listener->Start();
    listener_ = std::move(listener);
}

void TIdUDPServer::Deactivate()
{
    if (!listener_)
        return;
    // The listener must be out of its wait before the sockets it polls go.
    listener_->Stop();
    listener_->WaitFor();
    listener_.reset();
    for (auto &b : bindings_)
        b->CloseSocket();
}

void TIdUDPServer::DoUDPRead(IdMemoryStream &data, TIdSocketHandle &binding)
{
    if (OnUDPRead)
        OnUDPRead(this, data, binding);
}
