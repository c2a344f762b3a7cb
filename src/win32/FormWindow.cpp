#include "FormWindow.h"

#include "DisplayScale.h"
#include "EditBox.h"
#include "HangulFace.h"
#include "WideText.h"

#include <commctrl.h>

#include <cwchar>

#include <stdexcept>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t ClassName[] = L"UdpTesterForm";
constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

struct ControlClass {
    const wchar_t *className;
    DWORD style;
    DWORD exStyle;
};

ControlClass controlClass(FormControlKind kind)
{
    constexpr DWORD Child = WS_CHILD | WS_VISIBLE;
    switch (kind) {
    case FormControlKind::Label: return {L"STATIC", Child | SS_LEFT | SS_NOPREFIX, 0};
    case FormControlKind::Edit: return {L"EDIT", Child | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case FormControlKind::Memo:
        // No ES_AUTOHSCROLL and no scroll bars: long lines wrap at the box's width.
        return {L"EDIT", Child | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE};
    case FormControlKind::Button: return {L"BUTTON", Child | WS_TABSTOP | BS_PUSHBUTTON, 0};
    case FormControlKind::Rule:
        // A lowered box two pixels high: shadow above and left, highlight
        // below and right. (SS_ETCHEDHORZ would make its own width.)
        return {L"STATIC", Child | SS_LEFT | SS_SUNKEN, 0};
    }
    throw std::logic_error("unknown control kind");
}

// Both kinds of edit box select all on Ctrl+A, which the EDIT control leaves
// alone (its character, 0x01, would otherwise go nowhere). A text box takes
// Enter as a line break (ES_WANTRETURN) but leaves Tab to the dialog manager,
// which moves the focus; the EDIT control would want it. And tabbing into a
// text box keeps its caret where it was: the dialog manager selects all of a
// control that says it can select, so that the next key would replace the
// whole text.
constexpr UINT_PTR EditSubclass = 1;
constexpr DWORD_PTR SingleLine = 0, MultiLine = 1;
constexpr WPARAM CtrlA = 0x01;

LRESULT CALLBACK editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR kind)
{
    if (message == WM_CHAR && wParam == CtrlA) {
        SendMessageW(window, EM_SETSEL, 0, -1);
        return 0;
    }
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE && kind == MultiLine) {
        result &= ~DLGC_HASSETSEL;
        if (wParam == VK_TAB)
            result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS);
    }
    return result;
}

void registerClass(WNDPROC procedure, const wchar_t *icon)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, icon);
    windowClass.hIconSm = static_cast<HICON>(
        LoadImageW(instance, icon, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);  // already there for a second window of the process
}

// The form's font, in the form's face where the system has it (or a face
// it maps the name to that draws the form's Hangul), else in an installed
// Korean face that draws every character of the form, monospaced as the
// form's face is where there is one.
LOGFONTW formFace(const FormDescription &form)
{
    LOGFONTW wanted{};
    wanted.lfHeight = form.fontHeight;
    wanted.lfWeight = FW_NORMAL;
    wanted.lfCharSet = HANGEUL_CHARSET;
    wanted.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    wcsncpy(wanted.lfFaceName, form.fontFace, LF_FACESIZE - 1);
    std::wstring texts = form.caption;
    for (const FormControl &control : form)
        texts += control.text;
    return FaceThatDraws(wanted, texts, true);
}

}  // namespace

FormWindow::FormWindow(const FormDescription &form, IAccPropServices *names) : form_(form), names_(names)
{
    registerClass(Procedure, form.icon);
    face_ = formFace(form);
    window_ = CreateWindowExW(0, ClassName, form.caption, Style, CW_USEDEFAULT, CW_USEDEFAULT, form.width, form.height,
                              nullptr, nullptr, GetModuleHandleW(nullptr), CreationParameter());
    if (!window_)
        throw std::runtime_error("cannot create the window");
    createControls(form);
    arrangeTabOrder(form);
    scaleTo(DisplayScale::Of(window_), nullptr);
}

void FormWindow::scaleTo(UINT dpi, const RECT *suggested)
{
    const auto px = [dpi](int designed) { return DisplayScale::Scale(designed, dpi); };
    LOGFONTW face = face_;
    face.lfHeight = px(form_.fontHeight);
    FontHandle font(CreateFontIndirectW(&face));
    for (const FormControl &control : form_) {
        HWND handle = controls_.at(control.name);
        SetWindowPos(handle, nullptr, px(control.left), px(control.top), px(control.width), px(control.height),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    }
    font_ = std::move(font);  // the controls' old font goes now that none uses it

    // The title bar and the task bar take the window's own icon.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (auto [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
        const int size = DisplayScale::Metric(metric, dpi);
        if (HANDLE icon = LoadImageW(instance, form_.icon, IMAGE_ICON, size, size, LR_SHARED))
            SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }

    if (suggested) {
        // Moved to a monitor of another DPI: the system's place for it.
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // The form gives the outer size at 96 DPI; what scales is the client
    // area inside the frame of that DPI.
    const RECT designedFrame = DisplayScale::Frame(Style, 0, DisplayScale::DesignDpi);
    const int clientWidth = px(form_.width - designedFrame.left - designedFrame.right);
    const int clientHeight = px(form_.height - designedFrame.top - designedFrame.bottom);
    DisplayScale::SizeClient(window_, clientWidth, clientHeight, DisplayScale::Frame(Style, 0, dpi));
}

FormWindow::~FormWindow()
{
    Destroy();  // before the font goes
}

void FormWindow::createControls(const FormDescription &form)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const FormControl &control : form) {
        const ControlClass kind = controlClass(control.kind);
        // Placed and given the font at the window's DPI once all are made.
        HWND handle = CreateWindowExW(kind.exStyle, kind.className, control.text, kind.style, control.left, control.top,
                                      control.width, control.height, window_,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
        if (!handle)
            throw std::runtime_error("cannot create control " + std::string(control.name));
        if (control.kind == FormControlKind::Edit || control.kind == FormControlKind::Memo) {
            SendMessageW(handle, EM_SETLIMITTEXT, 0, 0);  // no length limit beyond the system's own
            SetWindowSubclass(handle, editProc, EditSubclass,
                              control.kind == FormControlKind::Memo ? MultiLine : SingleLine);
        }
        if (control.kind == FormControlKind::Memo) {
            // A text box holds its lines with CR LF, the last one included.
            EditBox(handle).SetText(FromWide(control.text));
        }
        names_.Name(handle, control.accessibleName);
        if (control.kind == FormControlKind::Button && control.defaultButton)
            defaultButton_ = control.id;
        controls_[control.name] = handle;
        byId_[control.id] = &control;
    }
}

void FormWindow::arrangeTabOrder(const FormDescription &form)
{
    // The dialog manager walks the controls in z-order: put the tab stops
    // first, in tab order.
    std::vector<HWND> stops;
    for (const FormControl &control : form)
        if (control.tabOrder >= 0) {
            if (stops.size() <= static_cast<std::size_t>(control.tabOrder))
                stops.resize(control.tabOrder + 1);
            stops[control.tabOrder] = controls_.at(control.name);
        }
    HWND after = HWND_TOP;
    for (HWND stop : stops) {
        if (!stop)
            continue;
        SetWindowPos(stop, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = stop;
        if (!firstTabStop_)
            firstTabStop_ = stop;
    }
}

HWND FormWindow::Control(const std::string &name) const
{
    auto found = controls_.find(name);
    if (found == controls_.end())
        throw std::out_of_range("no control " + name);
    return found->second;
}

void FormWindow::Show()
{
    RECT outer;
    GetWindowRect(window_, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    focus_ = firstTabStop_;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
}

void FormWindow::Destroy()
{
    if (window_) {
        names_.Clear();
        Detach();
        DestroyWindow(window_);
        window_ = nullptr;
        controls_.clear();
        byId_.clear();
    }
}

void FormWindow::OnClick(const std::string &name, std::function<void()> handler)
{
    clicks_[GetDlgCtrlID(Control(name))] = std::move(handler);
}

void FormWindow::OnChange(const std::string &name, std::function<void()> handler)
{
    changes_[GetDlgCtrlID(Control(name))] = std::move(handler);
}

LRESULT FormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: {
        const int code = HIWORD(wParam);
        if (code == BN_CLICKED && lParam) {
            if (auto found = clicks_.find(LOWORD(wParam)); found != clicks_.end() && found->second)
                found->second();
            return 0;
        }
        if (code == EN_CHANGE) {
            if (auto found = changes_.find(LOWORD(wParam)); found != changes_.end() && found->second)
                found->second();
            return 0;
        }
        if ((code == EN_SETFOCUS || code == EN_KILLFOCUS) && editFocus_)
            if (auto found = byId_.find(LOWORD(wParam)); found != byId_.end())
                editFocus_(*found->second, code == EN_SETFOCUS);
        return 0;
    }
    case DM_GETDEFID: {
        // What the dialog manager presses on Enter: the push button that has
        // the focus, else the form's default button, if it has one.
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)
            && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
        return defaultButton_ ? MAKELRESULT(defaultButton_, DC_HASDEFID) : 0;
    }
    case WM_ACTIVATE:
        // Keep the focus where it was across a message box or another program.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (HWND focus = GetFocus(); focus && IsChild(window_, focus))
                focus_ = focus;
        } else if (focus_ && !HIWORD(wParam)) {
            SetFocus(focus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: scaleTo(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam)); return 0;
    case WM_CLOSE:
        // The window stays until its owner releases it, after the loop.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}
