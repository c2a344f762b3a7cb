/*
 * Works out the box by plain arithmetic on sizes the toolkit measured. The text is wrapped at
 * WrapWidth and measured first; TextView then turns that size into the text area, and Centre
 * places the finished box.
 */
#include "MessageBoxLayout.h"

#include "../exchange/ZeroTerminated.h"

#include <algorithm>

int MessageBoxLayout::WrapWidth(const Room &room)
{
    // Room for the scroll bar is kept even if none is needed, so adding one later does not call
    // for wrapping again.
    const int around = room.frame.left + room.frame.right + room.contents.left + room.contents.right
                       + room.scrollBarWidth + room.blankWidth;
    return std::max(1, std::min(PreferredTextWidth, room.workArea.width - around));
}

int MessageBoxLayout::TitleBarWidth(int titleTextWidth, const Margins &frame, int buttons)
{
    // A frame of 30 on top and 4 elsewhere has a bar 26 high; a title 100 wide with 3 buttons then
    // needs 8 + 100 + 4 * 26 = 212.
    const int barHeight = frame.top - std::min({frame.left, frame.right, frame.bottom});
    if (barHeight <= 0)
        return 0;
    return frame.left + frame.right + std::max(0, titleTextWidth) + (std::max(0, buttons) + 1) * barHeight;
}

MessageBoxLayout::View MessageBoxLayout::TextView(const Room &room, int textWidth, int textHeight)
{
    const int chrome = room.frame.top + room.frame.bottom + room.contents.top + room.contents.bottom + room.spacing
                       + room.buttonRowHeight;
    View view;
    view.height = std::max(1, std::min(textHeight, room.workArea.height - chrome));
    view.scrolls = view.height < textHeight;
    view.width = textWidth + (view.scrolls ? room.scrollBarWidth : 0);
    const int around = room.frame.left + room.frame.right + room.contents.left + room.contents.right;
    const int widest = std::max(view.width, room.workArea.width - around);
    // `widest` is never below view.width, so the bounds given to clamp stay in order.
    view.width = std::clamp(room.minimumOuterWidth - around, view.width, widest);
    return view;
}

void MessageBoxLayout::Centre(const Rect &workArea, int outerWidth, int outerHeight, int &left, int &top)
{
    left = workArea.left + (workArea.width - outerWidth) / 2;
    top = workArea.top + (workArea.height - outerHeight) / 2;
}

std::u16string_view MessageBoxLayout::Shown(std::u16string_view text)
{
    return UpToFirstZero(text);
}
