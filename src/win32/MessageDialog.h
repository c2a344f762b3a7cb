#pragma once

#include "BaseWindow.h"
#include "Handles.h"

#include <windows.h>

#include <string>
#include <string_view>

// The program's message box: one OK button, the text in a read-only EDIT
// that wraps it and, where it is taller than the work area allows, scrolls
// beside a bar, so that the box never outgrows the screen and OK stays in
// view (MessageBoxLayout decides, this measures). Enter and Esc close it;
// OK has the focus. It is owned by `owner` where there is one, so that
// window can never cover it, and is modal to it; the dialog manager's modal
// loop keeps dispatching messages, hand-offs included. The box follows its
// monitor's DPI.
class MessageDialog : private BaseWindow<WindowKind::Dialog> {
public:
    enum class Icon { None, Error };

    // Returns once the box is closed.
    static void Show(HWND owner, std::u16string_view caption, std::u16string_view text, Icon icon = Icon::None);

    // The id of the text control: the one a stock message box gives its text.
    static constexpr int TextId = 0xFFFF;

private:
    MessageDialog(HWND owner, std::u16string_view caption, std::u16string_view text, Icon icon);
    MessageDialog(const MessageDialog &) = delete;
    MessageDialog &operator=(const MessageDialog &) = delete;

    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void build();
    void fit(UINT dpi, const RECT *suggested);
    RECT workArea(const RECT *suggested) const;

    HWND owner_;
    std::wstring caption_, text_;
    Icon icon_;
    HWND textBox_ = nullptr, ok_ = nullptr, iconBox_ = nullptr;
    FontHandle font_;
};
