#include "ReceiveAndAnswer.h"

#include "AnswerEndpoint.h"
#include "EventPass.h"
#include "TextBox.h"
#include "WireText.h"

ReceiveAndAnswer::ReceiveAndAnswer(EventPass &events) : events_(events)
{
}

void ReceiveAndAnswer::Run(std::string_view datagram, TextBox &shown, const TextBox &response,
                           AnswerEndpoint &sender)
{
    if (datagram.size() < MinimumLength)
        return;
    shown.SetText(WireText::Decode(datagram.substr(0, datagram.find('\0'))));
    sender.Answer(WireText::Encode(response.Text()));
    events_.ProcessMessages();
}
