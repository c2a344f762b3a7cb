#include "ReceiveAndAnswer.h"

#include "AnswerEndpoint.h"
#include "EventPass.h"
#include "TextBox.h"
#include "WireText.h"
#include "ZeroTerminated.h"

ReceiveAndAnswer::ReceiveAndAnswer(EventPass &events) : events_(events)
{
}

void ReceiveAndAnswer::Run(std::string_view datagram, TextBox &shown, const TextBox &response,
                           AnswerEndpoint &sender)
{
    if (datagram.size() < MinimumLength)
        return;
    WireText::Decode(UpToFirstZero(datagram), shownText_);
    shown.SetText(shownText_);
    sender.Answer(WireText::Encode(response.Text()));
    events_.ProcessMessages();
}
