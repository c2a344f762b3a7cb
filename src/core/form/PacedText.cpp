#include "PacedText.h"

#include "LineBreaks.h"

#include <algorithm>
#include <cmath>
#include <utility>

PacedText::PacedText(Surface surface, std::chrono::milliseconds frame, std::function<Clock::time_point()> now)
    : surface_(std::move(surface)),
      frame_(frame),
      now_(std::move(now))
{
}

const std::u16string &PacedText::Text() const
{
    if (hasPending_)
        return pending_;
    if (shownStale_) {
        shown_ = surface_.read();
        shownStale_ = false;
    }
    return shown_;
}

const std::u16string &PacedText::current() const
{
    // The widget holds what was put into it last until it tells of another
    // change: compared with that, not with its text read back, which for a
    // long line costs more than a datagram's whole exchange.
    if (!hasPending_ && lastPutHeld_)
        return lastPut_;
    return Text();
}

void PacedText::SetText(std::u16string_view text)
{
    NormalizeLineBreaks(text, scratch_);
    if (scratch_ == current())
        return;
    revision_ = TextBox::NextRevision();
    // Never into the widget from here: laying a long line out can take
    // longer than the datagram's whole exchange, and the answer must not
    // wait for it. The pending text's storage becomes the next scratch, so a
    // burst of replacements allocates nothing once both are large enough.
    pending_.swap(scratch_);
    hasPending_ = true;
    if (!timerArmed_) {
        timerArmed_ = true;
        // At once (the toolkit's next turn) when a frame has passed since the
        // last text shown, else when it passes.
        const auto sinceShown = now_() - lastShown_;
        auto left = everShown_ ? std::chrono::ceil<std::chrono::milliseconds>(frame_ - sinceShown)
                               : std::chrono::milliseconds(0);
        surface_.startFrameTimer(std::max(left, std::chrono::milliseconds(0)));
    }
}

void PacedText::ShownChanged()
{
    shownStale_ = true;
    lastPutHeld_ = false;
    revision_ = TextBox::NextRevision();
}

void PacedText::FrameDue()
{
    timerArmed_ = false;
    if (!hasPending_)
        return;
    hasPending_ = false;
    put(pending_);
    pending_.clear();
}

void PacedText::put(std::u16string &crlf)
{
    lastShown_ = now_();
    everShown_ = true;
    // A widget that refuses the text (show throws) is read again when asked.
    lastPutHeld_ = false;
    surface_.show(crlf);
    // Also where the widget tells no change of its own.
    ShownChanged();
    // Its storage goes back to the caller, for the next replacement.
    lastPut_.swap(crlf);
    lastPutHeld_ = true;
}

std::chrono::milliseconds PacedText::FrameOf(double hz)
{
    // Written as a negation so that NaN also counts as unknown.
    if (!(hz > 0))
        return std::chrono::milliseconds(16);
    // Held to what pacing is for, whatever the screen reports (virtual and
    // remote screens report 1 Hz or 1,000 Hz): under 4 ms a frame saves
    // hardly a repaint, and over 50 ms the newest text would trail behind
    // its datagram long enough to see.
    return std::chrono::milliseconds(std::clamp(static_cast<int>(std::ceil(1000.0 / hz)), 4, 50));
}
