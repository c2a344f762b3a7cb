#pragma once

#include <string>

class Notice;
class TextBox;
class TIdUDPClient;
class TIdUDPServer;

// The window's creation step, run once before the window is first shown:
// the target and the server port are read from their fields now and never
// again, a port text that is not an integer counts as DefaultPort, and the
// server is switched on. When that fails the user is told StartError and
// the window goes on with the server off; there is no retry.
struct FormStartup {
    static constexpr int DefaultPort = 9999;
    static constexpr char16_t StartError[] = u"서버 실행 오류";

    static void Run(const TextBox &targetHost, const TextBox &targetPort, const TextBox &serverPort,
                    TIdUDPClient &client, TIdUDPServer &server, Notice &notice);
};
