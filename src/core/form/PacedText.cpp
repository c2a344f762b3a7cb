#include "PacedText.h"

#include "LineBreaks.h"

#include <algorithm>
#include <cmath>
#include <utility>

PacedText::PacedText(Surface surface, std::chrono::milliseconds frame, std::function<Clock::time_point()> now)
    : surface_(std::move(surface)), frame_(frame), now_(std::move(now))
{
}

const std::u16string &PacedText::Text() const
{
    if (hasPending_)
        return pending_;
    if (shownStale_) {
        shown_ = surface_.shown();
        shownStale_ = false;
    }
    return shown_;
}

void PacedText::SetText(std::u16string_view text)
{
    NormalizeLineBreaks(text, scratch_);
    if (scratch_ == Text())
        return;
    revision_ = TextBox::NextRevision();
    const auto sinceShown = now_() - lastShown_;
    if (!timerArmed_ && (!everShown_ || sinceShown >= frame_)) {
        put(scratch_);
        return;
    }
    // The pending text's storage becomes the next scratch: a burst of
    // replacements allocates nothing once both are large enough.
    pending_.swap(scratch_);
    hasPending_ = true;
    if (!timerArmed_) {
        timerArmed_ = true;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(frame_ - sinceShown);
        surface_.startFrameTimer(std::max(left, std::chrono::milliseconds(0)));
    }
}

void PacedText::ShownChanged()
{
    shownStale_ = true;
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

void PacedText::put(const std::u16string &crlf)
{
    lastShown_ = now_();
    everShown_ = true;
    surface_.show(crlf);
    // Also where the widget tells no change of its own.
    ShownChanged();
}

std::chrono::milliseconds PacedText::FrameOf(double hz)
{
    if (!(hz > 0))
        return std::chrono::milliseconds(16);
    // Held to what pacing is for, whatever the screen reports (virtual and
    // remote screens report 1 Hz or 1,000 Hz): under 4 ms a frame saves
    // hardly a repaint, and over 50 ms the newest text would trail behind
    // its datagram long enough to see.
    return std::chrono::milliseconds(std::clamp(static_cast<int>(std::ceil(1000.0 / hz)), 4, 50));
}
