#pragma once

#include "../exchange/TextBox.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

// A text box whose whole text is replaced again and again (Memo2, once per
// datagram), shown at most once per frame of the screen with the latest text
// winning. A replacement never goes into the widget while its caller runs:
// it is kept, and goes in from the toolkit's timer, at its next turn when a
// frame or more has passed since the last one shown, else when that frame
// has passed. So the datagram's answer leaves before the widget lays the
// text out, and a burst of replacements costs one layout and one repaint per
// frame instead of one each. What is read back is always the latest
// replacement. The widget's own text is read again only after it changed,
// so a box read once per datagram costs no copy of its whole text each
// time; and its revision tells a reader when what it made of the text is
// still good (Memo3's answer bytes).
class PacedText {
public:
    using Clock = std::chrono::steady_clock;

    // The toolkit's side: the text widget and a one-shot timer.
    struct Surface {
        // Reads the widget's whole text, lines joined with CR LF.
        std::function<std::u16string()> read;
        // Puts a text (every line break CR LF) into the widget.
        std::function<void(const std::u16string &crlf)> show;
        // Calls FrameDue once the delay has passed (a delay of 0: at the
        // toolkit's next turn, after the caller has returned).
        std::function<void(std::chrono::milliseconds delay)> startFrameTimer;
    };

    PacedText(Surface surface, std::chrono::milliseconds frame, std::function<Clock::time_point()> now = Clock::now);

    // The box's text, lines joined with CR LF: the replacement still waiting
    // for its frame, else what the widget holds.
    const std::u16string &Text() const;
    // Replaces the whole text. Every lone CR and lone LF becomes CR LF first;
    // nothing happens when that equals the current text.
    void SetText(std::u16string_view text);
    bool HasPending() const { return hasPending_; }

    // The toolkit's timer fired.
    void FrameDue();
    // The widget's text changed (an edit of the user's, undo, or our own Show).
    void ShownChanged();
    // A fresh value on every change of Text() (TextBox::NextRevision).
    TextBox::Revision Revision() const { return revision_; }

    // The frame of a screen refreshing `hz` times a second; 16 ms when the
    // rate is unknown.
    static std::chrono::milliseconds FrameOf(double hz);

private:
    const std::u16string &current() const;
    void put(std::u16string &crlf);

    Surface surface_;
    std::chrono::milliseconds frame_;
    std::function<Clock::time_point()> now_;
    std::u16string pending_;
    // Where a replacement is made ready; its storage is kept for the next.
    std::u16string scratch_;
    bool hasPending_ = false;
    bool timerArmed_ = false;
    bool everShown_ = false;
    Clock::time_point lastShown_;
    mutable std::u16string shown_;
    mutable bool shownStale_ = true;
    // What the last frame put into the widget, and whether the widget has
    // told of no change since.
    std::u16string lastPut_;
    bool lastPutHeld_ = false;
    TextBox::Revision revision_ = TextBox::NextRevision();
};
