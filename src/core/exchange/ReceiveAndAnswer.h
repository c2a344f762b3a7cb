#pragma once

#include "TextBox.h"

#include <cstddef>
#include <string>
#include <string_view>

class AnswerEndpoint;
class EventPass;

// The server's read step, once per datagram. A datagram shorter than 3
// bytes is ignored. Any other is shown in `shown` (up to its first zero
// byte), its sender is answered with the text of `response`, and one event
// pass follows. A failure propagates and ends the step. When the server's
// own answer reaches it again, it is shown like any datagram but the
// endpoint does not answer it (UdpBindingPeer), so answers do not bounce
// between the server and itself.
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
