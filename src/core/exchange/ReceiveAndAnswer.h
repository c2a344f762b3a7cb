#pragma once

#include "TextBox.h"

#include <cstddef>
#include <string>
#include <string_view>

class AnswerEndpoint;
class EventPass;

// The server's read step: show a datagram of 3 bytes or more up to its first
// zero byte in `shown`, answer its sender with the text of `response`, then
// one event pass. Whatever fails propagates and ends the step. An endpoint
// does not answer itself (UdpBindingPeer): a server's own answer come back
// is shown like any datagram, and the exchange ends there.
class ReceiveAndAnswer {
public:
    static constexpr std::size_t MinimumLength = 3;

    explicit ReceiveAndAnswer(EventPass &events);
    void Run(std::string_view datagram, TextBox &shown, const TextBox &response, AnswerEndpoint &sender);

private:
    // The response's bytes on the wire, made again only when its text has
    // changed since (or when the box cannot tell).
    const std::string &answerOf(const TextBox &response);

    EventPass &events_;
    std::u16string shownText_;
    std::string answer_;
    TextBox::Revision answerRevision_ = TextBox::Unknown;
};
