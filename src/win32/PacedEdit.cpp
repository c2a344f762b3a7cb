#include "PacedEdit.h"

#include "Clipboard.h"
#include "EditBox.h"
#include "Handles.h"
#include "WideText.h"

#include "../core/form/LineBreaks.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr UINT_PTR PacedSubclass = 2;
constexpr UINT_PTR FrameTimer = 1;

// A multi-line EDIT wraps a line by measuring all of the line that is left
// for every row it makes, so a line without breaks costs it the square of
// its length: an 8 KB one about a second under Wine, 16,000 characters
// several. Lines longer than this go into the control already cut into rows
// that fit its width, each ended by a soft line break (CR CR LF), which the
// control shows as a wrap, as EM_FMTLINES would have it, and which nobody
// reading the box sees: the control then only lays out short lines.
constexpr std::size_t LongLine = 256;
// At most this much of a line is measured at a time: a row is far shorter.
constexpr int Measured = 512;
constexpr std::wstring_view SoftBreak = L"\r\r\n";

bool hasLongLine(std::wstring_view text)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        if ((end == std::wstring_view::npos ? text.size() : end) - start > LongLine)
            return true;
        if (end == std::wstring_view::npos)
            return false;
        start = end + 1;
    }
}

// `text` with every row of its long lines ended by a soft break, each row as
// wide as the control's own wrap makes it: up to the last blank that fits,
// else as many characters as fit.
std::wstring withSoftBreaks(HWND edit, std::wstring_view text)
{
    RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const int width = format.right - format.left;
    WindowDc dc(edit);
    if (!dc || width <= 0)
        return std::wstring(text);
    dc.Select(reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    std::wstring out;
    out.reserve(text.size() + text.size() / 8);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        end = end == std::wstring_view::npos ? text.size() : end + 1;
        std::wstring_view line = text.substr(start, end - start);
        start = end;
        if (line.size() <= LongLine) {
            out += line;
            continue;
        }
        while (!line.empty()) {
            const int count = static_cast<int>(std::min<std::size_t>(line.size(), Measured));
            int fit = 0;
            SIZE size{};
            GetTextExtentExPointW(dc, line.data(), count, width, &fit, nullptr, &size);
            // What fits is the whole line, or all of it but its break.
            if (static_cast<std::size_t>(fit) >= line.size()
                || line.substr(fit).find_first_not_of(L"\r\n") == std::wstring_view::npos) {
                out += line;
                break;
            }
            std::size_t row = static_cast<std::size_t>(std::max(fit, 1));
            const std::size_t blank = line.substr(0, row).find_last_of(L' ');
            if (blank != std::wstring_view::npos && blank > 0)
                row = blank + 1;
            else if (row > 1 && IS_HIGH_SURROGATE(line[row - 1]))
                --row;  // a character in two units stays whole
            out += line.substr(0, row);
            out += SoftBreak;
            line.remove_prefix(row);
        }
    }
    return out;
}

// The text without the soft breaks put in.
std::wstring withoutSoftBreaks(std::wstring text)
{
    std::size_t to = 0;
    for (std::size_t from = 0; from < text.size();) {
        if (text.compare(from, SoftBreak.size(), SoftBreak) == 0) {
            from += SoftBreak.size();
            continue;
        }
        text[to++] = text[from++];
    }
    text.resize(to);
    return text;
}

// The control's whole text as it holds it, soft breaks and all.
std::wstring heldText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(DefSubclassProc(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        DefSubclassProc(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

}  // namespace

PacedEdit::PacedEdit(HWND edit)
    : edit_(edit),
      paced_({[this] { return readControl(); }, [this](const std::u16string &crlf) { putIntoControl(crlf); },
              [this](std::chrono::milliseconds delay) { startTimer(delay); }},
             FrameOf(edit))
{
    // The control holds a raw pointer to this object, which must keep its address while
    // subclassed.
    SetWindowSubclass(edit_, SubclassProc, PacedSubclass, reinterpret_cast<DWORD_PTR>(this));
}

PacedEdit::~PacedEdit()
{
    if (edit_) {
        KillTimer(edit_, FrameTimer);
        RemoveWindowSubclass(edit_, SubclassProc, PacedSubclass);
    }
}

std::chrono::milliseconds PacedEdit::FrameOf(HWND edit)
{
    HDC dc = GetDC(edit);
    const int hz = dc ? GetDeviceCaps(dc, VREFRESH) : 0;
    if (dc)
        ReleaseDC(edit, dc);
    // 0 and 1 stand for the hardware's default rate, which says nothing.
    return PacedText::FrameOf(hz > 1 ? hz : 0);
}

std::u16string PacedEdit::readControl() const
{
    if (!softened_)
        return EditBox::Read(edit_);
    // The control's own lines, our rows' breaks taken out: a row of ours then
    // runs on into the next as a wrap does, and the rest reads as EditBox does.
    rawReads_ = true;
    std::wstring held = EditBox::WindowText(edit_);
    rawReads_ = false;
    // Asking the control for each of hundreds of rows costs more than a
    // datagram's exchange; as in EditBox::Read, only a lone CR or LF needs it.
    std::u16string text = FromWide(withoutSoftBreaks(held));
    if (!EditBox::HasLoneBreak(text))
        return text;
    std::vector<std::size_t> softAt;  // where each soft break starts
    for (std::size_t at = held.find(SoftBreak); at != std::wstring::npos;
         at = held.find(SoftBreak, at + SoftBreak.size()))
        softAt.push_back(at);
    const std::vector<BoxLine> lines = EditBox::Lines(edit_, softAt, SoftBreak.size());
    return JoinBoxLines(text, lines);
}

void PacedEdit::putIntoControl(const std::u16string &crlf)
{
    EditBox::Write(edit_, crlf);
}

void PacedEdit::startTimer(std::chrono::milliseconds delay)
{
    // A delay of 0 ms becomes 10, the shortest the system's timers take.
    const auto ms = std::clamp<long long>(delay.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(edit_, FrameTimer, static_cast<UINT>(ms), nullptr);
}

LRESULT CALLBACK PacedEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data)
{
    auto *self = reinterpret_cast<PacedEdit *>(data);
    std::optional<LRESULT> handled;
    switch (message) {
    case WM_TIMER: handled = self->timerFired(window, wParam); break;
    case WM_SETTEXT: handled = self->settingText(window, wParam, lParam); break;
    case EM_SETHANDLE: self->paced_.ShownChanged(); break;  // as WM_SETTEXT
    case WM_PASTE: handled = self->pasting(window); break;
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: handled = self->givingText(window, message, wParam, lParam); break;
    case WM_COPY:
    case WM_CUT: handled = self->copying(window, message == WM_CUT); break;
    case WM_NCDESTROY:
        KillTimer(window, FrameTimer);
        RemoveWindowSubclass(window, SubclassProc, PacedSubclass);
        self->edit_ = nullptr;
        break;
    default: break;
    }
    return handled ? *handled : DefSubclassProc(window, message, wParam, lParam);
}

std::optional<LRESULT> PacedEdit::timerFired(HWND window, WPARAM timer)
{
    if (timer != FrameTimer)
        return std::nullopt;
    KillTimer(window, FrameTimer);
    try {
        paced_.FrameDue();
    } catch (const std::exception &) {
        // A replacement the control cannot take, after its datagram was
        // answered: the box keeps what it showed.
    }
    return 0;
}

std::optional<LRESULT> PacedEdit::settingText(HWND window, WPARAM wParam, LPARAM lParam)
{
    // Multi-line EDIT controls tell of neither this nor EM_SETHANDLE by EN_CHANGE.
    paced_.ShownChanged();
    const auto *text = reinterpret_cast<const wchar_t *>(lParam);
    softened_ = text && hasLongLine(text);
    if (!softened_)
        return std::nullopt;
    const std::wstring rows = withSoftBreaks(window, text);
    return DefSubclassProc(window, WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(rows.c_str()));
}

std::optional<LRESULT> PacedEdit::pasting(HWND window)
{
    // A long line pasted is cut into rows as one set is.
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(window))
        return std::nullopt;
    std::wstring pasted;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
            pasted = text;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (!hasLongLine(pasted))
        return std::nullopt;
    softened_ = true;
    const std::wstring rows = withSoftBreaks(window, pasted);
    DefSubclassProc(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(rows.c_str()));
    return 0;
}

std::optional<LRESULT> PacedEdit::givingText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!softened_ || rawReads_)
        return std::nullopt;
    // Whoever reads the box (the program, a screen reader, another program)
    // gets its text, not its rows.
    const std::wstring text = withoutSoftBreaks(heldText(window));
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    auto *to = reinterpret_cast<wchar_t *>(lParam);
    if (!to || wParam == 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
    std::copy_n(text.data(), n, to);
    to[n] = L'\0';
    return static_cast<LRESULT>(n);
}

std::optional<LRESULT> PacedEdit::copying(HWND window, bool cut)
{
    if (!softened_)
        return std::nullopt;
    DWORD from = 0, to = 0;
    DefSubclassProc(window, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    if (from >= to)
        return 0;
    const std::wstring text = withoutSoftBreaks(heldText(window).substr(from, to - from));
    PutTextOnClipboard(window, std::u16string_view(reinterpret_cast<const char16_t *>(text.data()), text.size()));
    if (cut)
        DefSubclassProc(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    return 0;
}
