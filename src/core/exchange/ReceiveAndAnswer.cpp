/*
 * Decodes and shows a datagram, then answers it, and runs the event pass only after the answer
 * call has returned.
 */
#include "ReceiveAndAnswer.h"

#include "AnswerEndpoint.h"
#include "EventPass.h"
#include "WireText.h"
#include "ZeroTerminated.h"

ReceiveAndAnswer::ReceiveAndAnswer(EventPass &events) : events_(events)
{
}

void ReceiveAndAnswer::Run(std::string_view datagram, TextBox &shown, const TextBox &response, AnswerEndpoint &sender)
{
    if (datagram.size() < MinimumLength)
        return;
    WireText::Decode(UpToFirstZero(datagram), shownText_);
    shown.SetText(shownText_);
    sender.Answer(answerOf(response));
    events_.ProcessMessages();
}

const std::string &ReceiveAndAnswer::answerOf(const TextBox &response)
{
    // Read before the text: if the text changed in between, the older revision is stored and the
    // next call encodes again.
    const TextBox::Revision revision = response.TextRevision();
    // Without the Unknown test, such a box would match the initial answerRevision_ and be answered
    // with an empty answer_.
    if (revision == TextBox::Unknown || revision != answerRevision_) {
        // Forgotten first, so a failure on the way leaves nothing stale behind.
        answerRevision_ = TextBox::Unknown;
        answer_ = WireText::Encode(response.Text());
        answerRevision_ = revision;
    }
    return answer_;
}
