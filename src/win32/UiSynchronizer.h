#pragma once

#include "../core/form/WindowHandOff.h"
#include "BaseWindow.h"

#include <windows.h>

#include <atomic>

// The window's hand-off on Windows: queuing work posts a message to a window
// of its own, so every message loop of the window thread runs it: the
// application's, a message box's modal loop and an event pass. A posted
// window message, not a thread message: modal loops dispatch only the former.
class UiSynchronizer : public WindowHandOff, private BaseWindow<WindowKind::Class> {
public:
    // Must be created on the window thread.
    UiSynchronizer();
    ~UiSynchronizer() override;
    UiSynchronizer(const UiSynchronizer &) = delete;
    UiSynchronizer &operator=(const UiSynchronizer &) = delete;

    void RunPending() override;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void WorkQueued() override;

    std::atomic<bool> posted_ = false;  // a wake-up message is on its way
};
