#include "SendAndAwait.h"

#include "ClientEndpoint.h"
#include "EventPass.h"
#include "Notice.h"
#include "TextBox.h"
#include "WireText.h"

SendAndAwait::SendAndAwait(EventPass &events, Notice &notice) : events_(events), notice_(notice)
{
}

void SendAndAwait::Run(const TextBox &source, ClientEndpoint &client)
{
    try {
        client.Send(WireText::Encode(source.Text()));
        events_.ProcessMessages();
        std::string reply = client.Receive(ReplyWaitMs);
        notice_.Show(u"송신을 성공했습니다\n응답 내용 : " + WireText::Decode(reply));
    } catch (...) {
        // The user gets one fixed message; what failed is not theirs to read.
        notice_.Show(u"송신을 실패했습니다");
    }
}
