#pragma once

#include "../core/exchange/EventPass.h"
#include "TApplication.h"
#include "UiSynchronizer.h"

// The window's event pass. Inside the send button's reply wait only
// non-input messages are processed, so the user cannot start a second send
// inside the first.
class FormEventPass : public EventPass {
public:
    explicit FormEventPass(const UiSynchronizer &synchronizer) : synchronizer_(synchronizer) {}
    void ProcessMessages() override { TApplication::ProcessMessages(!synchronizer_.InBlockingWait()); }

private:
    const UiSynchronizer &synchronizer_;
};
