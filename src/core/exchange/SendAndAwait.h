#pragma once

class TextBox;
class ClientEndpoint;
class EventPass;
class Notice;

// The send button's action: the whole text of `source` as one datagram, one
// event pass, a reply wait of at most `replyWaitMs`, and one notice of the outcome.
class SendAndAwait {
public:
    static constexpr int ReplyWaitMs = 100;

    SendAndAwait(EventPass &events, Notice &notice);
    void Run(const TextBox &source, ClientEndpoint &client);

private:
    EventPass &events_;
    Notice &notice_;
};
