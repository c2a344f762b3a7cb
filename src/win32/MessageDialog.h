#pragma once

#include "../core/form/MessageBoxLayout.h"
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

    struct Measures;

    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void build();
    // Font, sizes and places at `dpi`, centred in the work area of the
    // monitor the system suggests, or else of the owner's.
    void fit(UINT dpi, const RECT *suggested);
    // Its steps: what the title, the text and OK need in `font`, and the
    // room the layout has; the text box made for the text; all placed.
    Measures measure(UINT dpi, const NONCLIENTMETRICSW &metrics, HFONT font, const RECT *suggested) const;
    void roomFor(Measures &measures, UINT dpi, const NONCLIENTMETRICSW &metrics, int captionWidth,
                 const RECT *suggested) const;
    MessageBoxLayout::View makeTextBox(const Measures &measures, HFONT font);
    void place(const Measures &measures, const MessageBoxLayout::View &view, UINT dpi);
    RECT workArea(const RECT *suggested) const;

    HWND owner_;
    std::wstring caption_, text_;
    Icon icon_;
    HWND textBox_ = nullptr, ok_ = nullptr, iconBox_ = nullptr;
    FontHandle font_;
};
