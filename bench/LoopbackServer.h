#pragma once

#include "ThreadCpu.h"

#include "../src/core/udp/IdUDPServer.h"

#include <cstdint>
#include <memory>
#include <set>
#include <sys/types.h>

// Switches the tool's UDP server on with one binding on a port of the
// system's choosing on 127.0.0.1, for the benchmark's own servers; returns
// that port and the threads it started (its listener), whose CPU time the
// benchmark counts.
inline std::uint16_t StartOnLoopback(TIdUDPServer &server, std::set<pid_t> &threads)
{
    const ThreadCpu::Snapshot before = ThreadCpu::Take();
    auto binding = std::make_unique<TIdSocketHandle>();
    binding->IP = "127.0.0.1";
    server.Bindings().push_back(std::move(binding));
    server.SetActive(true);
    const std::set<pid_t> started = ThreadCpu::NewSince(before);
    threads.insert(started.begin(), started.end());
    return server.Bindings().front()->Socket().LocalAddress().port;
}
