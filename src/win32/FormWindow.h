#pragma once

#include "AccessibleNames.h"
#include "BaseWindow.h"
#include "FormLayout.h"
#include "Handles.h"

#include <windows.h>

#include <functional>
#include <map>
#include <string>

// A top-level window with the system's own controls, made from a form's
// layout table: fixed places in the client area (resizing moves nothing),
// the form's font, the dialog manager's tab order, the button-face
// background and the form's icon. Places, sizes and the font are the
// form's at 96 DPI scaled to the window's DPI, and follow it when the window
// moves to a monitor of another DPI. Closing it ends the event loop; the
// window itself goes with this object.
class FormWindow : private BaseWindow<WindowKind::Class> {
public:
    // `names`: the annotation service that gives the controls their
    // accessible names; null: the system's.
    explicit FormWindow(const FormDescription &form, IAccPropServices *names = nullptr);
    ~FormWindow();
    FormWindow(const FormWindow &) = delete;
    FormWindow &operator=(const FormWindow &) = delete;

    // The control of that name in the form; throws when there is none.
    HWND Control(const std::string &name) const;

    HWND Handle() const { return window_; }

    // Shown centred on the screen, the first control in tab order focused.
    void Show();
    // Destroys the window and its controls; nothing of theirs is used afterwards.
    void Destroy();

    void OnClick(const std::string &name, std::function<void()> handler);
    // Called when the edit box of that name tells that its text changed (EN_CHANGE).
    void OnChange(const std::string &name, std::function<void()> handler);
    // Called with the control and true when an edit box gets the focus, and
    // with false when it loses it.
    void OnEditFocus(std::function<void(const FormControl &, bool)> handler) { editFocus_ = std::move(handler); }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void createControls(const FormDescription &form);
    void arrangeTabOrder(const FormDescription &form);
    // Places, sizes, font and icons at `dpi`; the window at the place the
    // system suggests for it, or, without one, at the form's size.
    void scaleTo(UINT dpi, const RECT *suggested);

    const FormDescription &form_;
    AccessibleNames names_;

    LOGFONTW face_{};  // the font at 96 DPI
    FontHandle font_;
    HWND firstTabStop_ = nullptr;
    int defaultButton_ = 0;  // the id of the button Enter presses wherever the focus is; 0: none
    HWND focus_ = nullptr;  // the control to give the focus back to when the window is activated
    std::map<std::string, HWND> controls_;
    std::map<int, const FormControl *> byId_;
    std::map<int, std::function<void()>> clicks_;
    std::map<int, std::function<void()>> changes_;
    std::function<void(const FormControl &, bool)> editFocus_;
};
