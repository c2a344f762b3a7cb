// The floor for the Windows window under a stream: one thread that receives
// each datagram on port 9999 with recvfrom and answers its sender with
// sendto, the answer being the tool's (Memo3's "응답 내용" CR LF in CP949),
// datagrams under 3 bytes unanswered. No window, no hand-off, no text: what
// Winsock (and, under Wine, its server) costs by itself. Runs until killed.
#include <winsock2.h>

#include <cstdio>

int main()
{
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(9999);
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        std::fprintf(stderr, "bare_loop: cannot bind port 9999\n");
        return 1;
    }
    static const char answer[] = "\xc0\xc0\xb4\xe4 \xb3\xbb\xbf\xeb\r\n";
    static char buffer[8192];
    for (;;) {
        sockaddr_in from{};
        int fromLength = sizeof from;
        const int got = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got >= 3)
            sendto(s, answer, sizeof answer - 1, 0, reinterpret_cast<sockaddr *>(&from), fromLength);
    }
}
