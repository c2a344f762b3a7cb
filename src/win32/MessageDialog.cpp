#include "MessageDialog.h"

#include "Clipboard.h"
#include "DisplayScale.h"
#include "HangulFace.h"
#include "SystemOkText.h"
#include "WideText.h"

#include "../core/form/LineBreaks.h"
#include "../core/form/MessageBoxCopy.h"
#include "../core/form/MessageBoxLayout.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

namespace {

// Lengths of the box at 96 DPI, as a stock message box has them.
constexpr int Margin = 11;
constexpr int ButtonWidth = 75, ButtonHeight = 23, ButtonPadding = 10;
constexpr UINT_PTR TextSubclass = 1, OkSubclass = 2;
constexpr int ErrorIcon = 32513;  // IDI_ERROR, the system's own picture
constexpr wchar_t ProgramIcon[] = L"MAINICON";  // the program's own, in its resources

// A dialog template with no controls: the box makes its own once it knows
// its DPI and its text.
struct alignas(DWORD) Template {
    DLGTEMPLATE dialog;
    WORD menu = 0, windowClass = 0, title = 0;
};

// Ctrl+C: the text of the box's text control, or the part selected in it
// where it has the focus (only then does it show its selection).
void copyText(HWND text)
{
    std::wstring held(static_cast<std::size_t>(GetWindowTextLengthW(text)) + 1, L'\0');
    held.resize(static_cast<std::size_t>(GetWindowTextW(text, held.data(), static_cast<int>(held.size()))));
    MessageBoxCopy::Selection selected;
    if (GetFocus() == text) {
        DWORD from = 0, to = 0;
        SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        selected = {from, to};
    }
    PutTextOnClipboard(GetParent(text),
                       MessageBoxCopy::Copied(FromWide(held), selected, MessageBoxCopy::LineBreak::CrLf));
}

// Ctrl+C with OK focused copies the box's text, as the system's own box does.
LRESULT CALLBACK okProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_KEYDOWN && wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        if (HWND text = GetDlgItem(GetParent(window), MessageDialog::TextId))
            copyText(text);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, okProc, OkSubclass);
    return DefSubclassProc(window, message, wParam, lParam);
}

// The text is read-only, so Tab, Enter and Esc stay with the dialog
// manager (move on, OK, close) even while it has the focus. Its copy (Ctrl+C,
// its menu's Copy) copies as the box copies: with nothing selected, all.
LRESULT CALLBACK textProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_COPY) {
        copyText(window);
        return 0;
    }
    LRESULT result = DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_GETDLGCODE && (wParam == VK_TAB || wParam == VK_RETURN || wParam == VK_ESCAPE))
        result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, textProc, TextSubclass);
    return result;
}

int textWidth(HDC dc, const wchar_t *text, int length)
{
    return length > 0 ? LOWORD(GetTabbedTextExtentW(dc, text, length, 0, nullptr)) : 0;
}

struct TextSize {
    int width, lines;
};

// The text as a multi-line EDIT control breaks it (DT_EDITCONTROL) at
// `wrap` pixels: the width the control needs and its number of lines.
TextSize measureText(HDC dc, const std::wstring &text, int wrap, int lineHeight, int blankWidth)
{
    RECT measured{0, 0, wrap, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX);
    // The EDIT keeps the blank a line broke at, and wants room for it; and a
    // text that ends in a line break has an empty last line in the EDIT,
    // which DrawText does not count.
    const bool endsInBreak = !text.empty() && text.back() == L'\n';
    return {std::clamp(static_cast<int>(measured.right), 1, wrap) + blankWidth,
            std::max(1, static_cast<int>(measured.bottom) / std::max(1, lineHeight)) + (endsInBreak ? 1 : 0)};
}

HWND child(HWND parent, const wchar_t *cls, const wchar_t *text, DWORD style, int id)
{
    return CreateWindowExW(0, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

// A read-only multi-line EDIT with the text, wrapped at its width.
HWND textControl(HWND dialog, const std::wstring &text, HFONT font, int width, int height, DWORD style)
{
    HWND edit = child(dialog, L"EDIT", L"", style | ES_MULTILINE | ES_READONLY, MessageDialog::TextId);
    SetWindowPos(edit, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // No margins: the text's own width is what the box makes room for.
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowTextW(edit, text.c_str());
    return edit;
}

}  // namespace

// What the box takes its sizes from at one DPI.
struct MessageDialog::Measures {
    MessageBoxLayout::Room room;
    RECT frame{};
    int lineHeight = 0, iconSize = 0, buttonWidth = 0, buttonHeight = 0;
    int wrap = 0;  // the width the text is wrapped at
    TextSize text{};  // the text wrapped at `wrap`
};

void MessageDialog::Show(HWND owner, std::u16string_view caption, std::u16string_view text, Icon icon)
{
    MessageDialog box(owner, caption, text, icon);
    Template dialogTemplate{};
    // No icon in the title bar, not sizeable, brought to the front even
    // when nothing of the program's has the focus yet.
    dialogTemplate.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &dialogTemplate.dialog, owner, Procedure,
                            reinterpret_cast<LPARAM>(box.CreationParameter()));
}

MessageDialog::MessageDialog(HWND owner, std::u16string_view caption, std::u16string_view text, Icon icon)
    : owner_(owner),
      caption_(ToWide(caption)),
      // An EDIT control breaks lines at CR LF only.
      text_(ToWide(NormalizeLineBreaks(MessageBoxLayout::Shown(text)))),
      icon_(icon)
{
}

INT_PTR MessageDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        build();
        SetFocus(ok_);
        return FALSE;  // the focus is set
    case WM_COMMAND:
        // OK, Enter and Esc (IDCANCEL, also the close box and Alt+F4).
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(window_, IDOK);
            return TRUE;
        }
        break;
    case WM_DPICHANGED: fit(HIWORD(wParam), reinterpret_cast<const RECT *>(lParam)); return TRUE;
    }
    return FALSE;
}

void MessageDialog::build()
{
    SetWindowTextW(window_, caption_.c_str());
    if (!owner_) {
        // A box of its own (the start-up box) stands for the program in the
        // task bar and the window switcher: the program's icon, as its window has.
        HINSTANCE instance = GetModuleHandleW(nullptr);
        const UINT dpi = DisplayScale::Of(window_);
        for (auto [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, std::pair{ICON_SMALL, SM_CXSMICON}}) {
            const int size = DisplayScale::Metric(metric, dpi);
            if (HANDLE icon = LoadImageW(instance, ProgramIcon, IMAGE_ICON, size, size, LR_SHARED))
                SendMessageW(window_, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
        }
    }
    if (icon_ == Icon::Error)
        iconBox_ = child(window_, L"STATIC", nullptr, WS_VISIBLE | SS_ICON, -1);
    ok_ = child(window_, L"BUTTON", SystemOkText().c_str(), WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                IDOK);
    SetWindowSubclass(ok_, okProc, OkSubclass, 0);
    fit(DisplayScale::Of(owner_ ? owner_ : window_), nullptr);
}

RECT MessageDialog::workArea(const RECT *suggested) const
{
    HMONITOR monitor = suggested ? MonitorFromRect(suggested, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromWindow(owner_ ? owner_ : window_, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
        return area;
    }
    return info.rcWork;
}

void MessageDialog::fit(UINT dpi, const RECT *suggested)
{
    const NONCLIENTMETRICSW metrics = DisplayScale::NonClientMetrics(dpi);
    // The system's message font, in a face that draws the text (Hangul
    // included) where the system's own does not.
    const LOGFONTW face = FaceThatDraws(metrics.lfMessageFont, text_ + SystemOkText(), false);
    FontHandle font(CreateFontIndirectW(&face));
    const Measures measures = measure(dpi, metrics, font.get(), suggested);

    const bool hadFocus = textBox_ && GetFocus() == textBox_;
    const MessageBoxLayout::View view = makeTextBox(measures, font.get());
    SendMessageW(ok_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    font_ = std::move(font);  // the old font goes now that no control has it
    place(measures, view, dpi);
    if (hadFocus)
        SetFocus(textBox_);
}

MessageDialog::Measures MessageDialog::measure(UINT dpi, const NONCLIENTMETRICSW &metrics, HFONT font,
                                               const RECT *suggested) const
{
    const auto px = [dpi](int designed) { return DisplayScale::Scale(designed, dpi); };
    const FontHandle captionFont(CreateFontIndirectW(&metrics.lfCaptionFont));
    // What the text, the title and the button need in this font.
    WindowDc dc(window_);  // given back before the caption's font goes
    dc.Select(captionFont.get());
    const int captionWidth = textWidth(dc, caption_.c_str(), static_cast<int>(caption_.size()));
    dc.Select(font);
    TEXTMETRICW text{};
    GetTextMetricsW(dc, &text);
    Measures measures;
    measures.lineHeight = text.tmHeight;
    const std::wstring ok = SystemOkText();
    const int okWidth = textWidth(dc, ok.c_str(), static_cast<int>(ok.size()));

    measures.iconSize = iconBox_ ? DisplayScale::Metric(SM_CXICON, dpi) : 0;
    measures.buttonWidth = std::max(px(ButtonWidth), okWidth + 2 * px(ButtonPadding));
    measures.buttonHeight = std::max(px(ButtonHeight), measures.lineHeight + px(ButtonPadding));
    roomFor(measures, dpi, metrics, captionWidth, suggested);
    measures.room.blankWidth = textWidth(dc, L" ", 1);

    measures.wrap = MessageBoxLayout::WrapWidth(measures.room);
    measures.text = measureText(dc, text_, measures.wrap, measures.lineHeight, measures.room.blankWidth);
    return measures;
}

// The room the layout has: the work area, the frame, the margins around the
// text (the icon's beside it), the button row, and the least width of the
// whole box.
void MessageDialog::roomFor(Measures &measures, UINT dpi, const NONCLIENTMETRICSW &metrics, int captionWidth,
                            const RECT *suggested) const
{
    const auto px = [dpi](int designed) { return DisplayScale::Scale(designed, dpi); };
    const DWORD style = static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    const RECT frame = measures.frame = DisplayScale::Frame(style, exStyle, dpi);
    const RECT area = workArea(suggested);
    const int iconSize = measures.iconSize;

    MessageBoxLayout::Room &room = measures.room;
    room.workArea = {area.left, area.top, area.right - area.left, area.bottom - area.top};
    room.frame = {frame.left, frame.top, frame.right, frame.bottom};
    room.contents = {px(Margin) + (iconSize ? iconSize + px(Margin) : 0), px(Margin), px(Margin), px(Margin)};
    room.spacing = px(Margin);
    room.buttonRowHeight = measures.buttonHeight;
    room.scrollBarWidth = DisplayScale::Metric(SM_CXVSCROLL, dpi);
    // The title beside a small icon and three caption buttons (a window
    // manager may show all three), with as much room again around them, and
    // the OK button between the margins.
    const int frameWidth = frame.left + frame.right;
    room.minimumOuterWidth = std::max(frameWidth + DisplayScale::Metric(SM_CXSMICON, dpi) + captionWidth
                                          + 6 * metrics.iCaptionWidth,
                                      frameWidth + 2 * px(Margin) + measures.buttonWidth);
}

// The text box for the measured text, before OK in the tab order.
MessageBoxLayout::View MessageDialog::makeTextBox(const Measures &measures, HFONT font)
{
    const MessageBoxLayout::Room &room = measures.room;
    const int lineHeight = measures.lineHeight;
    MessageBoxLayout::View view;
    // Made at its final size before it takes the text, so that it wraps the
    // text once. Should it break a line where the measure did not, it is
    // made again for the lines it has, at the width the text was wrapped at.
    for (int attempt = 0, width = measures.text.width, count = measures.text.lines; attempt < 2; ++attempt) {
        view = MessageBoxLayout::TextView(room, width, std::max(count * lineHeight, measures.iconSize));
        if (textBox_)
            DestroyWindow(textBox_);
        textBox_ = textControl(window_, text_, font, view.width, view.scrolls ? view.height : count * lineHeight,
                               WS_VISIBLE | WS_TABSTOP | (view.scrolls ? WS_VSCROLL : 0));
        const int made = static_cast<int>(SendMessageW(textBox_, EM_GETLINECOUNT, 0, 0));
        if (view.scrolls || made <= count)
            break;
        width = measures.wrap + room.blankWidth;
        count = made;
    }
    SetWindowSubclass(textBox_, textProc, TextSubclass, 0);
    SetWindowPos(textBox_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return view;
}

// The text box centred beside the icon, OK at the bottom right, the box
// sized around them and centred in its work area.
void MessageDialog::place(const Measures &measures, const MessageBoxLayout::View &view, UINT dpi)
{
    const auto px = [dpi](int designed) { return DisplayScale::Scale(designed, dpi); };
    const MessageBoxLayout::Room &room = measures.room;
    const int iconSize = measures.iconSize, buttonWidth = measures.buttonWidth;
    const int buttonHeight = measures.buttonHeight;
    const int clientWidth = room.contents.left + view.width + room.contents.right;
    const int clientHeight = room.contents.top + view.height + room.spacing + buttonHeight + room.contents.bottom;
    RECT placed;
    GetWindowRect(textBox_, &placed);
    const int textTop = room.contents.top + (view.height - (placed.bottom - placed.top)) / 2;
    SetWindowPos(textBox_, nullptr, room.contents.left, textTop, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    if (iconBox_) {
        SendMessageW(iconBox_, STM_SETICON,
                     reinterpret_cast<WPARAM>(
                         LoadImageW(nullptr, MAKEINTRESOURCEW(ErrorIcon), IMAGE_ICON, iconSize, iconSize, LR_SHARED)),
                     0);
        SetWindowPos(iconBox_, nullptr, px(Margin), px(Margin), iconSize, iconSize, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(ok_, nullptr, clientWidth - px(Margin) - buttonWidth, clientHeight - px(Margin) - buttonHeight,
                 buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    DisplayScale::SizeClient(window_, clientWidth, clientHeight, measures.frame,
                             [&room](int outerWidth, int outerHeight) {
                                 int left = 0, top = 0;
                                 MessageBoxLayout::Centre(room.workArea, outerWidth, outerHeight, left, top);
                                 return POINT{left, top};
                             });
}
