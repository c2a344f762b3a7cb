#pragma once

#include "../src/core/form/HandOffQueue.h"
#include "../src/core/udp/IdUDPServer.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <sys/types.h>
#include <thread>

// The floor under the window: the tool's own UDP server, listener and
// hand-off queue, with a bare thread in the window thread's place. That
// thread sleeps on the queue's wake-up, answers each datagram of 3 bytes or
// more with a fixed text from the server port, and then waits no time on the
// wake-up where the window makes its event pass. Against the bare loop it
// shows what handing each datagram to a second thread costs before any
// window toolkit does anything.
class HandOffServer {
public:
    explicit HandOffServer(std::string answer);
    // Stops the server (its listener first), then the handler thread.
    ~HandOffServer();
    HandOffServer(const HandOffServer &) = delete;
    HandOffServer &operator=(const HandOffServer &) = delete;

    std::uint16_t Port() const { return port_; }
    // Its listener and handler threads, for counting their CPU time.
    const std::set<pid_t> &Threads() const { return threads_; }
    pid_t HandlerThread() const { return handlerId_.load(); }

private:
    void handle(std::stop_token stop);

    std::string answer_;
    // Declared before the queue, so that it outlives the queue's hold on it.
    struct Nothing : IdHandOff {
        void Run() override {}
    } lastLook_;
    HandOffQueue queue_;
    std::jthread handler_;
    TIdUDPServer server_;
    std::uint16_t port_ = 0;
    std::set<pid_t> threads_;
    std::atomic<pid_t> handlerId_{0};
};
