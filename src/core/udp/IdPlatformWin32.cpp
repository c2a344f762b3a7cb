#include "IdPlatform.h"

#include <stdexcept>

int IdLastError()
{
    return WSAGetLastError();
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

long long IdReceiveQueuedDatagram(IdNativeSocket s, void *buffer, std::size_t capacity, sockaddr_in &from)
{
    WSAPOLLFD entry{};
    entry.fd = s;
    entry.events = POLLRDNORM;
    int ready = WSAPoll(&entry, 1, 0);
    if (ready <= 0) {
        if (ready == 0)
            WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    return IdReceiveDatagram(s, buffer, capacity, from);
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
    u_long nonBlocking = 1;
    if (::bind(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&self), &len) != 0
        || ::connect(s, reinterpret_cast<sockaddr *>(&self), sizeof self) != 0
        || ::ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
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

// Windows' own code page 949, asked strictly: a pair counts only when the
// system decodes it without error to one unit and encodes that unit back to
// the same two bytes without best fit and without its default character. The
// system's lenient answers (a default character or some look-alike for a bad
// byte) never reach the table.

namespace {

constexpr UINT Cp949 = 949;

} // namespace

IdCp949Converter::IdCp949Converter() : handle_(nullptr)
{
    if (!::IsValidCodePage(Cp949))
        throw std::runtime_error("the system has no CP949 converter");
}

IdCp949Converter::~IdCp949Converter() = default;

char16_t IdCp949Converter::DecodePair(unsigned char lead, unsigned char trail)
{
    const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    wchar_t out[4] = {};
    if (::MultiByteToWideChar(Cp949, MB_ERR_INVALID_CHARS, in, sizeof in, out, 4) != 1)
        return 0;
    char back[4] = {};
    BOOL usedDefault = FALSE;
    if (::WideCharToMultiByte(Cp949, WC_NO_BEST_FIT_CHARS, out, 1, back, sizeof back, nullptr, &usedDefault) != 2
        || usedDefault || back[0] != in[0] || back[1] != in[1])
        return 0;
    return static_cast<char16_t>(out[0]);
}
