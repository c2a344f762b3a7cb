#pragma once

#include "IdMemoryStream.h"
#include "IdSocketHandle.h"
#include "IdSynchronizer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class TIdUDPServer;
class TIdUDPListenerThread;

using TUDPReadEvent = std::function<void(TIdUDPServer *sender, IdMemoryStream &data, TIdSocketHandle &binding)>;

// UDP server: one listener thread for all bindings; with ThreadedEvent off the
// read event runs on the synchronizer's thread while the listener waits.
// ThreadedEvent and BufferSize are taken when the server is switched on.
class TIdUDPServer {
public:
    explicit TIdUDPServer(IdSynchronizer &synchronizer);
    ~TIdUDPServer();
    TIdUDPServer(const TIdUDPServer &) = delete;
    TIdUDPServer &operator=(const TIdUDPServer &) = delete;

    int DefaultPort = 0;
    std::size_t BufferSize = 8192;
    bool ThreadedEvent = false;
    bool BroadcastEnabled = false;
    TUDPReadEvent OnUDPRead;

    std::vector<std::unique_ptr<TIdSocketHandle>> &Bindings() { return bindings_; }

    bool Active() const { return listener_ != nullptr; }
    // Switching on binds every binding (adding one on all addresses at
    // DefaultPort when there is none) and starts the listener; it throws when
    // any bind fails and leaves the server off.
    void SetActive(bool active);

    void DoUDPRead(IdMemoryStream &data, TIdSocketHandle &binding);

private:
    void Activate();
    void Deactivate();

    IdSynchronizer &synchronizer_;
    std::vector<std::unique_ptr<TIdSocketHandle>> bindings_;
    std::unique_ptr<TIdUDPListenerThread> listener_;
};
