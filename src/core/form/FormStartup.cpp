#include "FormStartup.h"

#include "StrToIntDef.h"

#include "../exchange/Notice.h"
#include "../exchange/TextBox.h"
#include "../exchange/WireText.h"
#include "../udp/IdUDPClient.h"
#include "../udp/IdUDPServer.h"

void FormStartup::Run(const TextBox &targetHost, const TextBox &targetPort, const TextBox &serverPort,
                      TIdUDPClient &client, TIdUDPServer &server, Notice &notice)
{
    // The host is taken as typed: no trimming, no check.
    client.Host = WireText::Encode(targetHost.Text());
    client.Port = StrToIntDef(targetPort.Text(), DefaultPort);
    server.DefaultPort = StrToIntDef(serverPort.Text(), DefaultPort);
    try {
        server.SetActive(true);
    } catch (...) {
        // Why it failed is not the user's to read.
        notice.Show(StartError);
    }
}
