#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

// Debian's packetsender, the GUI program a user would pick as the peer,
// started with a private home whose settings (ps_settings.ini, as the
// program writes it from its settings dialog) switch its UDP server on at
// a free port, its TCP and SSL servers and its update check off, and make it
// answer every datagram with a fixed text. Everything else is as a first
// start leaves it, traffic log included. Its window opens on the display
// the benchmark has.
class PacketSenderPeer {
public:
    // Null, with the reason in `why`, when it is not installed, did not take
    // its port or did not answer.
    static std::unique_ptr<PacketSenderPeer> Start(const std::string &program, const std::string &answer,
                                                   std::string &why);
    // Ends it (SIGTERM, then SIGKILL after 5 s) and removes its home.
    ~PacketSenderPeer();
    PacketSenderPeer(const PacketSenderPeer &) = delete;
    PacketSenderPeer &operator=(const PacketSenderPeer &) = delete;

    pid_t Pid() const { return pid_; }
    std::uint16_t Port() const { return port_; }

private:
    PacketSenderPeer(std::string home, std::uint16_t port) : home_(std::move(home)), port_(port) {}
    bool spawn(const std::string &path);
    bool alive();
    bool listening() const;
    bool answers(const std::string &answer) const;
    void settle();

    std::string home_;
    std::uint16_t port_;
    pid_t pid_ = -1;
};
