/*
 * Sends and receives datagrams over one socket that is opened on first use. Sending resolves the
 * target before asking for the socket, so a host or port that throws leaves none opened. Receiving
 * polls the same socket, plus the hook's handle if given, until a datagram, a time-out or an error
 * ends the loop.
 */
#include "IdUDPClient.h"

#include "IdException.h"
#include "IdResolver.h"

#include "IdPlatformSockets.h"

#include <chrono>

IdUdpSocket &TIdUDPClient::Socket()
{
    if (!socket_) {
        auto socket = std::make_unique<IdUdpSocket>();
        socket->SetBroadcast(BroadcastEnabled);
        socket->ReportRefusals();
        // Stored only once set up: if a step above throws, the next call starts afresh.
        // BroadcastEnabled is read here only, so later changes do not reach an open socket.
        socket_ = std::move(socket);
    }
    return *socket_;
}

void TIdUDPClient::Send(const std::string &bytes)
{
    IdPeer target{IdResolveHost(Host), IdCheckPort(Port)};
    Socket().SendTo(target, bytes.data(), bytes.size());
}

std::string TIdUDPClient::ReceiveString(int timeoutMs, IdWaitHook *hook)
{
    using Clock = std::chrono::steady_clock;
    IdUdpSocket &socket = Socket();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    IdPollEntry fds[2] = {IdReadable(socket.Handle()), IdReadable(hook ? hook->Handle() : IdNoSocket)};
    struct Watching {
        IdWaitHook *hook;
        explicit Watching(IdWaitHook *h) : hook(h)
        {
            if (hook)
                hook->WaitBegins();
        }
        ~Watching()
        {
            if (hook)
                hook->WaitEnds();
        }
    } watching(hook);

    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and
            // end the call early.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        // An interrupted poll falls through to the tests below, which must not see the previous
        // pass's events.
        fds[0].revents = fds[1].revents = 0;
        int ready = IdPoll(fds, hook ? 2 : 1, wait);
        if (ready < 0 && IdLastError() != IdErrorInterrupted)
            throw EIdSocketError("poll", IdLastError());
        if (fds[0].revents & POLLERR)
            socket.ThrowQueuedRefusal();
        if (fds[0].revents & ~IdQueuedErrorEvents) {
            std::string reply(BufferSize, '\0');
            IdPeer from;
            reply.resize(socket.ReceiveFrom(reply.data(), reply.size(), from));
            return reply;
        }
        if (fds[1].revents != 0)
            hook->Service();
        // The time-out holds however much work the hook keeps bringing.
        if (wait == 0)
            return {};
    }
}
