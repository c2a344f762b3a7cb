#pragma once

#include <cstdint>

// What the kernel counts about UDP drops: per socket (/proc/net/udp, by local
// port) and for the whole host (/proc/net/snmp). The host counters also see
// other programs' traffic; the per-socket ones do not.
class KernelUdpCounters {
public:
    struct Host {
        long long inErrors = 0;
        long long rcvbufErrors = 0;
    };

    static Host ReadHost();
    // Sum of the drop counters of every IPv4 UDP socket bound to `port`.
    static long long SocketDrops(std::uint16_t port);
};
