#include "IdPlatformNameLookup.h"
#include "IdPlatformSockets.h"
#include "IdPlatformThreads.h"
#include "IdPlatformWake.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <linux/errqueue.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>

int IdLastError()
{
    return errno;
}

bool IdIsPassingReceiveError(int error)
{
    switch (error) {
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENONET:
    case EMSGSIZE: return true;
    default: return false;
    }
}

int IdPoll(IdPollEntry *entries, std::size_t count, int timeoutMs)
{
    return ::poll(entries, count, timeoutMs);
}

void IdCloseSocket(IdNativeSocket s)
{
    ::close(s);
}

std::string IdErrorText(int error)
{
    return std::strerror(error);
}

IdSocketsSession::IdSocketsSession() = default;
IdSocketsSession::~IdSocketsSession() = default;

IdNativeSocket IdOpenDatagramSocket()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

int IdClaimPortExclusively(IdNativeSocket)
{
    return 0;
}

long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    socklen_t len = sizeof from;
    // MSG_TRUNC makes the kernel report the datagram's real length.
    return ::recvfrom(s, buffer, capacity, MSG_TRUNC, reinterpret_cast<sockaddr *>(&from), &len);
}

int IdReportDestinations(IdNativeSocket s)
{
    int on = 1;
    return ::setsockopt(s, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
}

long long IdReceiveQueuedDatagrams(IdNativeSocket s, IdDatagramSlot *slots, std::size_t count)
{
    // Keeps the loop below within the fixed arrays.
    count = std::min(count, IdMaxDatagramBatch);
    // Only the entries asked for are set up: a call for one datagram costs
    // no more than one entry.
    mmsghdr messages[IdMaxDatagramBatch];
    iovec io[IdMaxDatagramBatch];
    sockaddr_in from[IdMaxDatagramBatch];
    alignas(cmsghdr) char control[IdMaxDatagramBatch][CMSG_SPACE(sizeof(in_pktinfo))];
    for (std::size_t i = 0; i < count; ++i) {
        io[i] = {slots[i].buffer, slots[i].capacity};
        // The array starts uninitialised, so each entry used is zeroed before its fields are set.
        messages[i] = {};
        msghdr &m = messages[i].msg_hdr;
        m.msg_name = &from[i];
        // The lengths work both ways: they give the room here, and the kernel replaces them with
        // what it wrote, which the checks after the receive go by.
        m.msg_namelen = sizeof from[i];
        m.msg_iov = &io[i];
        m.msg_iovlen = 1;
        m.msg_control = control[i];
        m.msg_controllen = sizeof control[i];
    }
    // MSG_TRUNC makes the kernel report each datagram's real length.
    const int got = ::recvmmsg(s, messages, static_cast<unsigned>(count), MSG_DONTWAIT | MSG_TRUNC, nullptr);
    // On failure `got` is -1: the loop is skipped and errno stays as recvmmsg set it.
    for (int i = 0; i < got; ++i) {
        IdDatagramSlot &slot = slots[i];
        msghdr &m = messages[i].msg_hdr;
        // A datagram of 2000 bytes in a slot of 1500 gives 2000 here, with only the first 1500 in
        // the buffer.
        slot.length = messages[i].msg_len;
        // Without a complete IPv4 address, from[i] may hold leftover bytes, so the sender is given
        // as 0.
        const bool named = m.msg_namelen >= sizeof(sockaddr_in) && from[i].sin_family == AF_INET;
        slot.fromAddress = named ? ntohl(from[i].sin_addr.s_addr) : 0;
        slot.fromPort = named ? ntohs(from[i].sin_port) : 0;
        slot.toAddress = 0;
        for (cmsghdr *c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO || c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo)))
                continue;
            in_pktinfo info;
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            // The local address the datagram counts as sent to: its own
            // destination, or for a broadcast the address this host answers from.
            slot.toAddress = ntohl(info.ipi_spec_dst.s_addr);
        }
    }
    return got;
}

long long IdSendDatagram(IdNativeSocket s, const void *data, std::size_t size, const sockaddr_in &to,
                         std::uint32_t from)
{
    if (from == INADDR_ANY)
        return ::sendto(s, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    // sendmsg only reads the data; the cast is needed because iovec has no const pointer.
    iovec io{const_cast<void *>(data), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr m{};
    m.msg_name = const_cast<sockaddr_in *>(&to);
    m.msg_namelen = sizeof to;
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    // Must be set before CMSG_FIRSTHDR, which gives null when the length has no room for a header.
    m.msg_controllen = sizeof control;
    cmsghdr *c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    // Zeroed so that the interface index is 0, which binds the send to no interface.
    in_pktinfo info{};
    info.ipi_spec_dst.s_addr = htonl(from);  // any interface the route picks, from this address
    std::memcpy(CMSG_DATA(c), &info, sizeof info);
    return ::sendmsg(s, &m, MSG_NOSIGNAL);
}

namespace {

// Reading the socket's pending error also clears it.
int takePendingError(IdNativeSocket s)
{
    int pending = 0;
    socklen_t len = sizeof pending;
    // A query that fails counts as no pending error.
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &pending, &len) == 0)
        return pending;
    return 0;
}

}  // namespace

int IdEnableRefusalReports(IdNativeSocket s)
{
    int on = 1;
    return ::setsockopt(s, SOL_IP, IP_RECVERR, &on, sizeof on);
}

// Takes entries off the error queue until one holds an ICMP error and returns that; entries behind
// it stay queued for the next call. Entries of other origins are discarded. Only when no entry can
// be read does the socket's pending error give the answer.
int IdTakeQueuedRefusal(IdNativeSocket s)
{
    // An entry left queued would make every later wait return at once.
    for (;;) {
        // One byte will do: the refusal is read from the control data, not from the returned
        // payload.
        char data[1];
        // Room for the error record and the address of the host that reported it, which the kernel
        // puts right behind the record.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in))];
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            break;
        for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_errno != 0)
                return static_cast<int>(error.ee_errno);
        }
    }
    return takePendingError(s);
}

void IdDropQueuedError(IdNativeSocket s)
{
    char data[1];
    iovec io{data, sizeof data};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // Whether there was one makes no difference: either way none is left.
    static_cast<void>(::recvmsg(s, &message, MSG_ERRQUEUE | MSG_DONTWAIT));
}

void IdClearPendingError(IdNativeSocket s)
{
    takePendingError(s);
}

bool IdIsNumericHostText(const char *text)
{
    in_addr numeric{};
    // Unlike inet_pton, inet_aton also takes the short, octal and hexadecimal forms.
    return ::inet_aton(text, &numeric) != 0;
}

const hostent *IdHostEntryLookup::Find(const char *name)
{
    hostent *found = nullptr;
    int error = 0;
    int rc;
    // The buffer grows for an entry with many names and addresses, but only
    // up to 1 MiB, far beyond any real one (a DNS answer is at most 64 KiB):
    // a broken or hostile name service cannot make the lookup take all
    // memory. A name whose entry does not fit is not found.
    while ((rc = ::gethostbyname_r(name, &entry_, scratch_.data(), scratch_.size(), &found, &error)) == ERANGE
           && scratch_.size() < (1u << 20))
        scratch_.resize(scratch_.size() * 2);
    // `found` can be null even when rc is 0: the name has no entry.
    return rc == 0 ? found : nullptr;
}

IdNativeSocket IdOpenWake()
{
    // Non-blocking, so that draining returns at once when nothing was signalled.
    return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void IdSignalWake(IdNativeSocket s)
{
    std::uint64_t one = 1;
    // Only fails when the counter is saturated, which still leaves it readable.
    [[maybe_unused]] auto rc = ::write(s, &one, sizeof one);
}

bool IdDrainWake(IdNativeSocket s)
{
    std::uint64_t count = 0;
    // One read takes the whole counter and sets it to zero, so five signals are cleared together;
    // at zero the read fails and the answer is false.
    return ::read(s, &count, sizeof count) == sizeof count;
}

int IdCurrentCpu()
{
    return ::sched_getcpu();
}

namespace {

// The main thread's CPUs stand for the process's: the thread that taskset
// sets when it is given the program's process id.
bool processCpus(cpu_set_t &cpus)
{
    CPU_ZERO(&cpus);
    return ::sched_getaffinity(::getpid(), sizeof cpus, &cpus) == 0;
}

}  // namespace

bool IdProcessAllowsCpu(int cpu)
{
    cpu_set_t cpus;
    return cpu >= 0 && cpu < CPU_SETSIZE && processCpus(cpus) && CPU_ISSET(cpu, &cpus);
}

bool IdKeepThreadOnCpu(int cpu)
{
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}

bool IdFreeThread()
{
    cpu_set_t cpus;
    return processCpus(cpus) && ::sched_setaffinity(0, sizeof cpus, &cpus) == 0;
}

std::vector<int> IdThreadCpus()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::vector<int> list;
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0)
        return list;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &cpus))
            list.push_back(cpu);
    return list;
}
