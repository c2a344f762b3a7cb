#pragma once

#include "../core/exchange/TextBox.h"
#include "../core/form/PacedText.h"

#include <windows.h>

#include <optional>

// A text box paced to the screen's frame rate (PacedText) on an EDIT
// control: replacements come in at most once per frame, the latest winning,
// and what is read back is the latest at once. The control's text is read
// again only after it changed, so a box read once per datagram (Memo3)
// costs no copy of its whole text out of the control each time. The control
// tells of its own changes by WM_SETTEXT, which this sees, and by EN_CHANGE
// to its parent, which the parent passes on through TextChanged. A long line
// goes into the control already cut into rows of its width (soft breaks, CR
// CR LF), so the control's own wrap, which grows with the square of a line,
// only ever sees short ones; whoever reads the control, through the
// program or from outside, gets the text without them.
class PacedEdit : public TextBox {
public:
    explicit PacedEdit(HWND edit);
    ~PacedEdit() override;
    PacedEdit(const PacedEdit &) = delete;
    PacedEdit &operator=(const PacedEdit &) = delete;

    std::u16string Text() const override { return paced_.Text(); }
    // Changes with every change of the text, ours and the user's, so a box
    // read once per datagram (Memo3) is encoded again only when it changed.
    Revision TextRevision() const override { return paced_.Revision(); }
    // Lone CRs and LFs become CR LF; the same text again changes nothing.
    // Throws when the control does not take a text that goes in at once.
    void SetText(const std::u16string &text) override { paced_.SetText(text); }
    bool HasPending() const { return paced_.HasPending(); }

    // The control sent EN_CHANGE.
    void TextChanged() { paced_.ShownChanged(); }

    // The frame of the screen the control is on.
    static std::chrono::milliseconds FrameOf(HWND edit);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self);

    // The control's messages that the pacing and the soft breaks take; none
    // where the control's own handling is to follow.
    std::optional<LRESULT> timerFired(HWND window, WPARAM timer);
    std::optional<LRESULT> settingText(HWND window, WPARAM wParam, LPARAM lParam);
    std::optional<LRESULT> pasting(HWND window);
    std::optional<LRESULT> givingText(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;
    std::optional<LRESULT> copying(HWND window, bool cut);

    std::u16string readControl() const;
    void putIntoControl(const std::u16string &crlf);
    void startTimer(std::chrono::milliseconds delay);

    HWND edit_;
    PacedText paced_;
    bool softened_ = false;  // the control may hold soft breaks of ours
    mutable bool rawReads_ = false;  // our own read of what the control holds
};
