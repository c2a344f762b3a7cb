#pragma once

#include "../core/exchange/EventPass.h"

class UiSynchronizer;

// The window's event pass. Inside the send button's reply wait only
// non-input events are processed, so the user cannot start a second send
// inside the first.
class FormEventPass : public EventPass {
public:
    explicit FormEventPass(const UiSynchronizer &synchronizer) : synchronizer_(synchronizer) {}
    void ProcessMessages() override;

private:
    const UiSynchronizer &synchronizer_;
};
