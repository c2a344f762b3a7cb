#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TextBox;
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
    EventPass &events_;
    // The datagram's text; its storage is kept for the next.
    std::u16string shownText_;
};
