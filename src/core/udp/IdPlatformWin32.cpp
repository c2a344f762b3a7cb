#include "IdPlatformNameLookup.h"
#include "IdPlatformSockets.h"
#include "IdPlatformThreads.h"
#include "IdPlatformWake.h"

#include <mswsock.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

int IdLastError()
{
    return WSAGetLastError();
}

bool IdIsPassingReceiveError(int error)
{
    switch (error) {
    case WSAECONNRESET:  // port unreachable
    case WSAENETRESET:  // time to live exceeded
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAEMSGSIZE: return true;
    default: return false;
    }
}

int IdPoll(IdPollEntry *entries, std::size_t count, int timeoutMs)
{
    return WSAPoll(entries, static_cast<ULONG>(count), timeoutMs);
}

void IdCloseSocket(IdNativeSocket s)
{
    ::closesocket(s);
}

std::string IdErrorText(int error)
{
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.'))
        --n;
    return n > 0 ? std::string(text, n) : "Winsock error " + std::to_string(error);
}

IdSocketsSession::IdSocketsSession()
{
    WSADATA data;
    error_ = WSAStartup(MAKEWORD(2, 2), &data);
}

IdSocketsSession::~IdSocketsSession()
{
    if (error_ == 0)
        WSACleanup();
}

IdNativeSocket IdOpenDatagramSocket()
{
    IdNativeSocket s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        // Windows before 7 SP1 does not know the flag: clear the inheritance afterwards.
        s = WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, 0);
        if (s != INVALID_SOCKET)
            SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
    }
    // Non-blocking, so that a batch is taken by receiving until nothing is
    // left, with no readiness check before each datagram: under Wine that
    // check (WSAPoll) is two round trips to its server, as many as the
    // receive itself. Every receive follows a wait that found the socket
    // readable, and a send waits for room itself (IdSendDatagram), so to
    // their callers the socket still blocks.
    u_long nonBlocking = 1;
    if (s != INVALID_SOCKET && ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
        const int error = WSAGetLastError();
        ::closesocket(s);
        WSASetLastError(error);
        return INVALID_SOCKET;
    }
    return s;
}

int IdClaimPortExclusively(IdNativeSocket s)
{
    BOOL on = TRUE;
    return ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&on), sizeof on);
}

long long IdReceiveDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    int len = sizeof from;
    int got = ::recvfrom(s, static_cast<char *>(buffer), static_cast<int>(capacity), 0,
                         reinterpret_cast<sockaddr *>(&from), &len);
    // The part that fitted has been copied and the rest dropped.
    if (got == SOCKET_ERROR && WSAGetLastError() == WSAEMSGSIZE)
        return static_cast<long long>(capacity) + 1;
    return got;
}

namespace {

// WSARecvMsg is reached through a pointer that the socket's provider hands
// out; every IPv4 datagram socket has the same one.
std::atomic<LPFN_WSARECVMSG> receiveMessage{nullptr};

bool loadReceiveMessage(SOCKET s)
{
    if (receiveMessage.load())
        return true;
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD bytes = 0;
    if (WSAIoctl(s, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function, sizeof function, &bytes, nullptr,
                 nullptr)
            != 0
        || function == nullptr)
        return false;
    receiveMessage.store(function);
    return true;
}

bool isGroupOrBroadcast(std::uint32_t address)
{
    return (address >> 28) == 0xE || address == INADDR_BROADCAST;
}

// One datagram with its destination; its length in the slot, or -1.
long long receiveOne(SOCKET s, IdDatagramSlot &slot)
{
    sockaddr_in from{};
    slot.toAddress = 0;
    long long got;
    const LPFN_WSARECVMSG receive = receiveMessage.load();
    if (receive == nullptr) {
        got = IdReceiveDatagram(s, slot.buffer, slot.capacity, from);
    } else {
        WSABUF data{static_cast<ULONG>(slot.capacity), slot.buffer};
        alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))];
        WSAMSG message{};
        message.name = reinterpret_cast<sockaddr *>(&from);
        message.namelen = sizeof from;
        message.lpBuffers = &data;
        message.dwBufferCount = 1;
        message.Control = {sizeof control, control};
        DWORD bytes = 0;
        if (receive(s, &message, &bytes, nullptr, nullptr) != 0) {
            if (WSAGetLastError() != WSAEMSGSIZE)
                return -1;
            message.dwFlags |= MSG_TRUNC;
        }
        // The part that fitted has been copied and the rest dropped.
        got = message.dwFlags & MSG_TRUNC ? static_cast<long long>(slot.capacity) + 1 : bytes;
        for (WSACMSGHDR *c = WSA_CMSG_FIRSTHDR(&message); c != nullptr; c = WSA_CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO
                || c->cmsg_len < WSA_CMSG_LEN(sizeof(IN_PKTINFO)))
                continue;
            IN_PKTINFO info;
            std::memcpy(&info, WSA_CMSG_DATA(c), sizeof info);
            const std::uint32_t to = ntohl(info.ipi_addr.s_addr);
            slot.toAddress = isGroupOrBroadcast(to) ? 0 : to;
        }
    }
    if (got < 0)
        return -1;
    slot.length = static_cast<std::size_t>(got);
    slot.fromAddress = ntohl(from.sin_addr.s_addr);
    slot.fromPort = ntohs(from.sin_port);
    return got;
}

}  // namespace

int IdReportDestinations(IdNativeSocket s)
{
    DWORD on = 1;
    if (::setsockopt(s, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char *>(&on), sizeof on) != 0)
        return -1;
    return loadReceiveMessage(s) ? 0 : -1;
}

long long IdReceiveQueuedDatagrams(IdNativeSocket s, IdDatagramSlot *slots, std::size_t count)
{
    count = std::min(count, IdMaxDatagramBatch);
    // One by one until the socket has none left (WSAEWOULDBLOCK).
    std::size_t got = 0;
    while (got < count) {
        // A failure after the first datagram is left to the next call.
        if (receiveOne(s, slots[got]) < 0) {
            if (got > 0)
                break;
            return -1;
        }
        ++got;
    }
    return static_cast<long long>(got);
}

namespace {

long long sendOnce(SOCKET s, const void *data, std::size_t size, const sockaddr_in &to, std::uint32_t from)
{
    if (from == INADDR_ANY)
        return ::sendto(s, static_cast<const char *>(data), static_cast<int>(size), 0,
                        reinterpret_cast<const sockaddr *>(&to), sizeof to);
    WSABUF buffer{static_cast<ULONG>(size), const_cast<char *>(static_cast<const char *>(data))};
    alignas(WSACMSGHDR) char control[WSA_CMSG_SPACE(sizeof(IN_PKTINFO))] = {};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr *>(const_cast<sockaddr_in *>(&to));
    message.namelen = sizeof to;
    message.lpBuffers = &buffer;
    message.dwBufferCount = 1;
    message.Control = {sizeof control, control};
    WSACMSGHDR *c = WSA_CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = WSA_CMSG_LEN(sizeof(IN_PKTINFO));
    IN_PKTINFO info{};
    info.ipi_addr.s_addr = htonl(from);  // no interface: the one the route picks
    std::memcpy(WSA_CMSG_DATA(c), &info, sizeof info);
    DWORD sent = 0;
    if (WSASendMsg(s, &message, 0, &sent, nullptr, nullptr) != 0)
        return -1;
    return sent;
}

}  // namespace

long long IdSendDatagram(IdNativeSocket s, const void *data, std::size_t size, const sockaddr_in &to,
                         std::uint32_t from)
{
    // The socket does not block: a full send buffer is waited out here, as
    // a blocking send would, so an answer is never lost to it.
    for (;;) {
        const long long sent = sendOnce(s, data, size, to, from);
        if (sent >= 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            return sent;
        WSAPOLLFD entry{};
        entry.fd = s;
        entry.events = POLLWRNORM;
        if (WSAPoll(&entry, 1, -1) < 0)
            return -1;
    }
}

int IdEnableRefusalReports(IdNativeSocket)
{
    return 0;
}

int IdTakeQueuedRefusal(IdNativeSocket)
{
    return 0;
}

void IdDropQueuedError(IdNativeSocket)
{
}

void IdClearPendingError(IdNativeSocket)
{
}

bool IdIsNumericHostText(const char *text)
{
    sockaddr_in sa{};
    int len = sizeof sa;
    return WSAStringToAddressA(const_cast<char *>(text), AF_INET, nullptr, reinterpret_cast<sockaddr *>(&sa), &len)
           == 0;
}

const hostent *IdHostEntryLookup::Find(const char *name)
{
    // Winsock keeps the entry per thread, so gethostbyname is safe here.
    return ::gethostbyname(name);
}

IdNativeSocket IdOpenWake()
{
    IdNativeSocket s = IdOpenDatagramSocket();
    if (s == IdNoSocket)
        return s;
    sockaddr_in self{};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int len = sizeof self;
    // Non-blocking as every datagram socket here, so a drain ends.
    if (::bind(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&self), &len) != 0
        || ::connect(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0) {
        int error = WSAGetLastError();
        ::closesocket(s);
        WSASetLastError(error);
        return IdNoSocket;
    }
    return s;
}

void IdSignalWake(IdNativeSocket s)
{
    // A full buffer fails the send but leaves the socket readable, which is all a wake-up needs.
    ::send(s, "", 1, 0);
}

bool IdDrainWake(IdNativeSocket s)
{
    char byte;
    bool any = false;
    while (::recv(s, &byte, 1, 0) == 1)
        any = true;
    return any;
}

namespace {

// The slim lock and condition keep the system's own, one pointer each.
static_assert(sizeof(SRWLOCK) == sizeof(void *) && sizeof(CONDITION_VARIABLE) == sizeof(void *));

PSRWLOCK systemLock(void *&state)
{
    return reinterpret_cast<PSRWLOCK>(&state);
}

PCONDITION_VARIABLE systemCondition(void *&state)
{
    return reinterpret_cast<PCONDITION_VARIABLE>(&state);
}

}  // namespace

void IdSlimMutex::lock()
{
    ::AcquireSRWLockExclusive(systemLock(state_));
}

void IdSlimMutex::unlock()
{
    ::ReleaseSRWLockExclusive(systemLock(state_));
}

void IdSlimCondition::wait(std::unique_lock<IdSlimMutex> &lock)
{
    ::SleepConditionVariableSRW(systemCondition(state_), systemLock(lock.mutex()->state_), INFINITE, 0);
}

std::cv_status IdSlimCondition::wait_until(std::unique_lock<IdSlimMutex> &lock,
                                           std::chrono::steady_clock::time_point until)
{
    using namespace std::chrono;
    const auto now = steady_clock::now();
    if (now >= until)
        return std::cv_status::timeout;
    // Rounded up, so a wait never wakes just short of its end only to wait
    // again for 0 ms; and below INFINITE, which would never end.
    const auto left = ceil<milliseconds>(until - now).count();
    const DWORD ms = static_cast<DWORD>(std::min<long long>(left, INFINITE - 1));
    ::SleepConditionVariableSRW(systemCondition(state_), systemLock(lock.mutex()->state_), ms, 0);
    // A wake-up may come early or for nobody; the clock says which it was.
    return steady_clock::now() < until ? std::cv_status::no_timeout : std::cv_status::timeout;
}

void IdSlimCondition::notify_one()
{
    ::WakeConditionVariable(systemCondition(state_));
}

void IdSlimCondition::notify_all()
{
    ::WakeAllConditionVariable(systemCondition(state_));
}

int IdCurrentCpu()
{
    return static_cast<int>(::GetCurrentProcessorNumber());
}

namespace {

constexpr int MaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);

DWORD_PTR processCpus()
{
    DWORD_PTR process = 0, system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system))
        return 0;
    return process;
}

}  // namespace

bool IdProcessAllowsCpu(int cpu)
{
    return cpu >= 0 && cpu < MaskBits && (processCpus() >> cpu & 1) != 0;
}

bool IdKeepThreadOnCpu(int cpu)
{
    if (cpu < 0 || cpu >= MaskBits)
        return false;
    return ::SetThreadAffinityMask(::GetCurrentThread(), DWORD_PTR(1) << cpu) != 0;
}

bool IdFreeThread()
{
    const DWORD_PTR cpus = processCpus();
    return cpus != 0 && ::SetThreadAffinityMask(::GetCurrentThread(), cpus) != 0;
}

std::vector<int> IdThreadCpus()
{
    // Windows tells a thread's mask only as the one a new mask replaces.
    std::vector<int> list;
    const DWORD_PTR cpus = processCpus();
    if (cpus == 0)
        return list;
    const DWORD_PTR mine = ::SetThreadAffinityMask(::GetCurrentThread(), cpus);
    if (mine == 0)
        return list;
    ::SetThreadAffinityMask(::GetCurrentThread(), mine);
    for (int cpu = 0; cpu < MaskBits; ++cpu)
        if (mine >> cpu & 1)
            list.push_back(cpu);
    return list;
}
