#pragma once

#include <windows.h>

// The one way a window of the program reaches the object behind it: the
// object comes with the window's first message of its own, goes into the
// window's slot for it, and every message after that goes to the object's
// HandleMessage. Messages before it, or after Detach, get the system's
// default handling. `Kind` is a window of a class of the program's, or a
// dialog box of the dialog manager.
namespace WindowKind {

// The object is CreateWindowExW's last argument; it comes with WM_NCCREATE.
struct Class {
    using Result = LRESULT;
    static constexpr UINT Creation = WM_NCCREATE;
    static constexpr int Slot = GWLP_USERDATA;
    static void *Object(LPARAM lParam) { return reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams; }
    static Result Default(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

// The object is DialogBoxIndirectParamW's last argument; it comes with
// WM_INITDIALOG. FALSE leaves a message to the dialog manager.
struct Dialog {
    using Result = INT_PTR;
    static constexpr UINT Creation = WM_INITDIALOG;
    static constexpr int Slot = DWLP_USER;
    static void *Object(LPARAM lParam) { return reinterpret_cast<void *>(lParam); }
    static Result Default(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
};

}  // namespace WindowKind

template <class Kind>
class BaseWindow {
protected:
    using Result = typename Kind::Result;

    BaseWindow() = default;
    ~BaseWindow() = default;
    BaseWindow(const BaseWindow &) = delete;
    BaseWindow &operator=(const BaseWindow &) = delete;

    // The procedure to make the window with, and the object to give it.
    static Result CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        BaseWindow *self = nullptr;
        if (message == Kind::Creation) {
            self = static_cast<BaseWindow *>(Kind::Object(lParam));
            SetWindowLongPtrW(window, Kind::Slot, reinterpret_cast<LONG_PTR>(self));
            self->window_ = window;
        } else {
            self = reinterpret_cast<BaseWindow *>(GetWindowLongPtrW(window, Kind::Slot));
        }
        return self ? self->HandleMessage(message, wParam, lParam) : Kind::Default(window, message, wParam, lParam);
    }
    void *CreationParameter() { return this; }

    // Messages from now on get the default handling: the object is going.
    void Detach() { SetWindowLongPtrW(window_, Kind::Slot, 0); }

    virtual Result HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    HWND window_ = nullptr;
};
