/*
 * Shows a datagram's text, answers its sender with the response box's text, then lets events be
 * processed.
 */
#include "ReceiveAndAnswer.h"

#include "AnswerEndpoint.h"
#include "EventPass.h"
#include "TextBox.h"
#include "WireText.h"

ReceiveAndAnswer::ReceiveAndAnswer(const WireText &wire, EventPass &events) : wire_(wire), events_(events)
{
}

void ReceiveAndAnswer::Run(std::string_view datagram, TextBox &shown, const TextBox &response,
                           AnswerEndpoint &sender)
{
    if (datagram.size() < MinimumLength)
        return;
    // Text ends at the first NUL; without one, find returns npos and substr keeps the whole
    // datagram.
    shown.SetText(wire_.Decode(datagram.substr(0, datagram.find('\0'))));
    sender.Answer(wire_.Encode(response.Text()));
    events_.ProcessMessages();
}
