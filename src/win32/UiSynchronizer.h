#pragma once

#include "../core/form/HandOffQueue.h"

#include <windows.h>

#include <atomic>

// Hands work from other threads to the window thread. A hand-off posts a
// message to a window of its own, so every message loop of the window thread
// runs it: the application's, a message box's modal loop and an event pass.
// A posted window message, not a thread message: modal loops dispatch only
// the former. A blocking wait of the window thread reaches it through the
// wait hook.
class UiSynchronizer : public IdSynchronizer, public IdWaitHook {
public:
    // Must be created on the window thread.
    UiSynchronizer();
    ~UiSynchronizer() override;
    UiSynchronizer(const UiSynchronizer &) = delete;
    UiSynchronizer &operator=(const UiSynchronizer &) = delete;

    std::shared_ptr<IdHandOff> Queue(std::function<void()> work) override;
    bool Await(IdHandOff &handOff, std::stop_token stop) override { return queue_.Await(handOff, stop); }
    void WakeWaiters() override { queue_.WakeWaiters(); }

    IdNativeSocket Handle() const override { return queue_.Handle(); }
    void Service() override;

    // True while work runs from inside a blocking wait, where the window's own
    // input must stay queued.
    bool InBlockingWait() const { return blockingWaits_ > 0; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RunPending();

    HandOffQueue queue_;
    HWND window_;
    std::atomic<bool> posted_ = false;  // a wake-up message is on its way
    int blockingWaits_ = 0;
};
