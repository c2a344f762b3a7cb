#include "PacedEdit.h"

#include "EditBox.h"
#include "WideText.h"

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

namespace {

constexpr UINT_PTR PacedSubclass = 2;
constexpr UINT_PTR FrameTimer = 1;

} // namespace

PacedEdit::PacedEdit(HWND edit)
    : edit_(edit),
      paced_({[this] { return readControl(); }, [this](const std::u16string &crlf) { putIntoControl(crlf); },
              [this](std::chrono::milliseconds delay) { startTimer(delay); }},
             FrameOf(edit))
{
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
    return EditBox::Read(edit_);
}

void PacedEdit::putIntoControl(const std::u16string &crlf)
{
    if (!SetWindowTextW(edit_, ToWide(crlf).c_str()))
        throw std::runtime_error("Text exceeds memo capacity");
}

void PacedEdit::startTimer(std::chrono::milliseconds delay)
{
    const auto ms = std::clamp<long long>(delay.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    SetTimer(edit_, FrameTimer, static_cast<UINT>(ms), nullptr);
}

LRESULT CALLBACK PacedEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data)
{
    auto *self = reinterpret_cast<PacedEdit *>(data);
    switch (message) {
    case WM_TIMER:
        if (wParam != FrameTimer)
            break;
        KillTimer(window, FrameTimer);
        try {
            self->paced_.FrameDue();
        } catch (const std::exception &) {
            // A replacement the control cannot take, after its datagram was
            // answered: the box keeps what it showed.
        }
        return 0;
    case WM_SETTEXT:
    case EM_SETHANDLE:
        // Multi-line EDIT controls tell of neither by EN_CHANGE.
        self->paced_.ShownChanged();
        break;
    case WM_NCDESTROY:
        KillTimer(window, FrameTimer);
        RemoveWindowSubclass(window, SubclassProc, PacedSubclass);
        self->edit_ = nullptr;
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}
