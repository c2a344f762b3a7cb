#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What Ctrl+C in a message box puts on the clipboard, for both windows. As
// in the system's own box, it copies the box's whole text wherever the
// focus is in the box, OK included; only a part the user has selected in
// the text, and sees selected, is copied alone. The copy ends where the box
// stops showing its text (the first zero), and every line break in it (CR
// LF, a lone CR or a lone LF, each one break on the screen) is written the
// way the platform's clipboard holds one.
struct MessageBoxCopy {
    enum class LineBreak { Lf, CrLf };

    // [from, to) in the text as the box holds it; from == to: nothing
    // selected. Reversed or out-of-range ends are taken as the toolkit's
    // selection would be: ordered and cut to the text.
    struct Selection {
        std::size_t from = 0, to = 0;
    };

    static std::u16string Copied(std::u16string_view text, Selection selected, LineBreak lineBreak);
};
