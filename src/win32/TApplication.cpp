#include "TApplication.h"

#include "MessageDialog.h"
#include "WideText.h"

#include "../core/form/ApplicationText.h"

#include <windows.h>

#include <vector>

namespace {

// Keyboard input for a window's controls goes through the dialog manager,
// which moves the focus on Tab and the arrow keys.
bool isDialogKey(MSG &message)
{
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST)
        return false;
    HWND root = GetAncestor(message.hwnd, GA_ROOT);
    return root && IsDialogMessageW(root, &message);
}

void dispatch(MSG &message)
{
    if (isDialogKey(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

std::u16string moduleFileName()
{
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size())
            return FromWide(std::wstring_view(path.data(), n));
        path.resize(path.size() * 2);
    }
}

std::u16string fromAnsi(const char *text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(n > 0 ? n : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return FromWide(wide);
}

}  // namespace

TApplication::TApplication(const char *)
{
}

int TApplication::exec()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        dispatch(message);
    return 0;
}

std::u16string TApplication::Title()
{
    return TitleFromPath(moduleFileName());
}

void TApplication::ShowException(const std::exception &error)
{
    // Shown where no window of the program's is (before the form is shown
    // or after it is gone), so the box belongs to none.
    MessageDialog::Show(nullptr, Title(), ExceptionText(fromAnsi(error.what())), MessageDialog::Icon::Error);
}

void TApplication::ProcessMessages(bool withInput)
{
    const UINT remove = withInput ? PM_REMOVE : PM_REMOVE | PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, remove)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message);
    }
}
