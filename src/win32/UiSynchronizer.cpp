#include "UiSynchronizer.h"

#include <stdexcept>

namespace {

constexpr UINT HandOffMessage = WM_APP + 1;
constexpr wchar_t ClassName[] = L"UdpTesterHandOff";

// Registered by the first synchronizer of the process; later ones find it there.
void registerClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);
}

}  // namespace

UiSynchronizer::UiSynchronizer()
{
    registerClass(Procedure);
    // A message-only window: never shown, never enumerated, only a mailbox.
    window_ = CreateWindowExW(0, ClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                              CreationParameter());
    if (!window_)
        throw std::runtime_error("cannot create the hand-off window");
    // Every message loop gets the posted message; the queue's socket is
    // needed only by the reply wait, which watches no messages.
    WakenByWorkQueued();
}

UiSynchronizer::~UiSynchronizer()
{
    DestroyWindow(window_);
}

void UiSynchronizer::WorkQueued()
{
    // One message wakes the window thread for everything queued until it
    // runs; work queued after that posts again.
    if (!posted_.exchange(true) && !PostMessageW(window_, HandOffMessage, 0, 0))
        posted_.store(false);  // a full message queue: the next hand-off tries again
}

void UiSynchronizer::RunPending()
{
    posted_.store(false);
    WindowHandOff::RunPending();
}

LRESULT UiSynchronizer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HandOffMessage) {
        RunPending();
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
