#pragma once

#include <string>

// The sender of the datagram in hand, to be answered from the port it reached.
class AnswerEndpoint {
public:
    virtual ~AnswerEndpoint() = default;
    virtual void Answer(const std::string &bytes) = 0;
};
