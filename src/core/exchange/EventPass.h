#pragma once

// One pass over pending window events and hand-offs.
class EventPass {
public:
    virtual ~EventPass() = default;
    virtual void ProcessMessages() = 0;
};
