/*
 * Reads the kernel's UDP drop counts from two text tables under /proc, one matched by column name
 * and one by local port. A table that cannot be opened leaves its counts at 0.
 */
#include "KernelUdpCounters.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

KernelUdpCounters::Host KernelUdpCounters::ReadHost()
{
    std::ifstream in("/proc/net/snmp");
    std::string names, values, line;
    while (std::getline(in, line)) {
        // Two lines start so, names first, then values; the space after the colon keeps "UdpLite:
        // " out.
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        (names.empty() ? names : values) = line;
    }
    std::istringstream n(names), v(values);
    std::string name, value;
    Host host;
    // Read in step, so the n-th name goes with the n-th value.
    while (n >> name && v >> value) {
        if (name == "InErrors")
            host.inErrors = std::stoll(value);
        else if (name == "RcvbufErrors")
            host.rcvbufErrors = std::stoll(value);
    }
    return host;
}

long long KernelUdpCounters::SocketDrops(std::uint16_t port)
{
    std::ifstream in("/proc/net/udp");
    std::string line;
    std::getline(in, line);  // header
    long long drops = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string word; fields >> word;)
            f.push_back(word);
        // sl local rem st tx:rx tr:when retr uid timeout inode ref pointer drops
        if (f.size() < 13)
            continue;
        // The local address is in hex, as in 0100007F:270F, where 270F is port 9999.
        auto colon = f[1].find(':');
        if (colon == std::string::npos || std::stoul(f[1].substr(colon + 1), nullptr, 16) != port)
            continue;
        drops += std::stoll(f.back());
    }
    return drops;
}
