#pragma once

#include <string_view>

// How a message box fits the screen, for both windows: its text wraps to
// stay within the work area, a text taller than the work area scrolls inside
// the box while the OK button stays in view, and the box is centred on the
// work area, frame included. Sizes are in the toolkit's own pixels; the
// toolkit measures the text and its controls, this decides where they go.
struct MessageBoxLayout {
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    // What the toolkit measured around the text.
    struct Room {
        Rect workArea;
        Margins frame;  // the window manager's frame (title bar included)
        Margins contents;  // the box's own margins around text and button row
        int spacing = 0;  // between the text and the button row
        int buttonRowHeight = 0;
        int scrollBarWidth = 0;
        int blankWidth = 0;  // a wrapped line keeps the blank it broke at, invisible but measured
        // The narrowest the whole box may be, frame included: what its title
        // bar needs to show the title (and its buttons). 0: no such need.
        int minimumOuterWidth = 0;
    };

    // The least outer width, frame included, at which a title bar shows a
    // title `titleTextWidth` wide beside `buttons` buttons (window menu,
    // minimise, maximise, close: as many as the window manager may put
    // there). Each button is taken as square, as high as the title bar
    // (the frame's top less its thinnest side, the border), and one more
    // such square is kept for the gaps between label, buttons and edges. A
    // frame without a title bar needs nothing: 0. For Room::minimumOuterWidth.
    static int TitleBarWidth(int titleTextWidth, const Margins &frame, int buttons);

    // The text area: its width and height, and whether it scrolls.
    struct View {
        int width = 0, height = 0;
        bool scrolls = false;
    };

    // A short message stays on one line up to this width, as a stock message
    // box would keep it; longer lines wrap.
    static constexpr int PreferredTextWidth = 500;

    // The width to wrap the text at.
    static int WrapWidth(const Room &room);
    // The text area for text of that size once wrapped: as tall as the text
    // while it fits, scrolling beside a bar once it does not; at least as
    // wide as the box's minimum width needs, never wider than the work area.
    static View TextView(const Room &room, int textWidth, int textHeight);
    // The top-left corner of a box of that outer size (frame included), centred on the work area.
    static void Centre(const Rect &workArea, int outerWidth, int outerHeight, int &left, int &top);

    // What a box shows of a text: everything before its first zero.
    static std::u16string_view Shown(std::u16string_view text);
};
