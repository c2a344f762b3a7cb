#include "PacketSenderPeer.h"

#include "Clock.h"
#include "ThreadCpu.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// A UDP port nothing holds on any address (the run has a network of its own).
std::uint16_t freePort()
{
    // Port 0 in the zeroed address lets the kernel pick one. The socket is closed again, so the
    // port is free but not reserved. A failure returns 0.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    socklen_t len = sizeof sa;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

// Where PATH finds `program` (as given when it holds a slash), or "".
std::string onPath(const std::string &program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char *path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // `<=` lets an empty last entry count, and an empty entry means the current folder: "/bin:"
    // gives /bin/program, then ./program.
    for (std::size_t from = 0; from <= folders.size();) {
        std::size_t to = folders.find(':', from);
        if (to == std::string::npos)
            to = folders.size();
        const std::string candidate = (to > from ? folders.substr(from, to - from) : ".") + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return "";
}

std::string hex(const std::string &bytes)
{
    std::string text;
    char two[4];
    // Unsigned, or a byte from 80 up would be widened with its sign and print as ffffff80. "Hi"
    // becomes "48 69".
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += (text.empty() ? "" : " ") + std::string(two);
    }
    return text;
}

}  // namespace

std::unique_ptr<PacketSenderPeer> PacketSenderPeer::Start(const std::string &program, const std::string &answer,
                                                          std::string &why)
{
    // An array, as mkdtemp writes the chosen name over the X's.
    char folder[] = "/tmp/udptester-bench-packetsender-XXXXXX";
    if (!::mkdtemp(folder)) {
        why = "no folder for its home";
        return nullptr;
    }
    std::unique_ptr<PacketSenderPeer> peer(new PacketSenderPeer(folder, freePort()));
    const std::string path = onPath(program);
    if (path.empty()) {
        why = program + " is not installed";
        return nullptr;
    }
    if (peer->port_ == 0) {
        why = "no free UDP port for it";
        return nullptr;
    }
    const std::filesystem::path settings = peer->home_ + "/.local/share/PacketSender";
    std::filesystem::create_directories(settings);
    // The temporary stream closes at the end of the statement, so the settings are written out
    // before the program starts and reads them.
    std::ofstream(settings / "ps_settings.ini") << "[General]\n"
                                                << "udpServerEnable=true\n"
                                                << "udpPort=" << peer->port_ << "\n"
                                                << "tcpServerEnable=false\n"
                                                << "sslServerEnable=false\n"
                                                << "sendReponse=true\n"
                                                << "responseHex=" << hex(answer) << "\n"
                                                << "checkforUpdates=false\n";
    if (!peer->spawn(path)) {
        why = program + " could not be started";
        return nullptr;
    }
    const auto until = BenchClock::now() + std::chrono::seconds(20);
    while (!peer->listening()) {
        if (!peer->alive()) {
            why = program + " ended before it listened";
            return nullptr;
        }
        if (BenchClock::now() > until) {
            why = program + " did not take its UDP port within 20 s";
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    peer->settle();
    if (!peer->answers(answer)) {
        why = program + " did not answer with the text it was given";
        return nullptr;
    }
    return peer;
}

bool PacketSenderPeer::spawn(const std::string &path)
{
    // Its environment is the benchmark's (the display, the runtime folder)
    // but for the home folders, and without Qt's variables, as a user
    // starts it.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        // The "=" limits a match to that very name; QT_ has none and drops whatever starts with
        // it.
        if (entry.rfind("QT_", 0) == 0 || entry.rfind("HOME=", 0) == 0 || entry.rfind("XDG_DATA_HOME=", 0) == 0
            || entry.rfind("XDG_CONFIG_HOME=", 0) == 0 || entry.rfind("XDG_CACHE_HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("HOME=" + home_);
    env.push_back("XDG_DATA_HOME=" + home_ + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + home_ + "/.config");
    env.push_back("XDG_CACHE_HOME=" + home_ + "/.cache");
    std::vector<char *> envp;
    // The pointers go into env's strings, so env must not grow after this.
    for (auto &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string name = path;
    char *argv[] = {name.data(), nullptr};

    // Only async-signal-safe calls between fork and exec.
    pid_ = ::fork();
    if (pid_ < 0)
        return false;
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    return true;
}

bool PacketSenderPeer::alive()
{
    int status;
    // WNOHANG returns 0 while it runs. Once it has ended, this call also reaps it, and its pid may
    // then be given to another process; the -1 keeps the destructor from signalling that one.
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
        pid_ = -1;
        return false;
    }
    return pid_ > 0;
}

bool PacketSenderPeer::listening() const
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port_);
    // The port can't be bound on all addresses while the peer's socket holds it, so a refused bind
    // is read as the peer listening.
    const bool taken = ::bind(fd, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0;
    ::close(fd);
    return taken;
}

void PacketSenderPeer::settle()
{
    // Its start-up is over once it has used (almost) nothing for 300 ms;
    // at most 10 s.
    constexpr auto Quiet = std::chrono::milliseconds(300);
    // 3 ms of CPU time in 300 ms is 1% of a core. Totals of 120, 150 and 152 ms go on after the
    // first step (30 ms) and stop after the second (2 ms).
    constexpr long long AlmostNothingNs = 3'000'000;
    const auto until = BenchClock::now() + std::chrono::seconds(10);
    long long used = ThreadCpu::ProcessNanoseconds(pid_);
    while (BenchClock::now() < until) {
        std::this_thread::sleep_for(Quiet);
        const long long now = ThreadCpu::ProcessNanoseconds(pid_);
        if (now - used <= AlmostNothingNs)
            return;
        used = now;
    }
}

bool PacketSenderPeer::answers(const std::string &answer) const
{
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port_);
    bool same = false;
    // Each try sends anew and waits up to 1 s, so a lost datagram costs one try and the whole
    // takes about 5 s at most.
    for (int attempt = 0; attempt < 5 && !same; ++attempt) {
        const char probe[] = "probe\r\n";
        ::sendto(fd, probe, sizeof probe - 1, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        pollfd p{fd, POLLIN, 0};
        char buffer[8192];
        if (::poll(&p, 1, 1000) > 0) {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            same = got >= 0 && std::string(buffer, static_cast<std::size_t>(got)) == answer;
        }
    }
    ::close(fd);
    return same;
}

PacketSenderPeer::~PacketSenderPeer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        const auto until = BenchClock::now() + std::chrono::seconds(5);
        // alive() sets pid_ to -1 when the process has ended; a pid still positive after the 5 s
        // means it outlived SIGTERM and is killed.
        while (alive() && BenchClock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // With an error code, remove_all reports a failed removal instead of throwing, which in a
    // destructor would end the benchmark.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}
