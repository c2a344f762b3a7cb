/*
 * Decides from the platform list and the two display variables whether a window could open: one
 * usable choice in the list is enough.
 */
#include "DisplayCheck.h"

#include <algorithm>
#include <string_view>

namespace {

bool named(const char *value)
{
    return value != nullptr && *value != '\0';
}

}  // namespace

const char NoDisplayMessage[] =
    "udptester: no display to open the window on: DISPLAY (X11) or WAYLAND_DISPLAY (Wayland) is needed"
    " / 창을 열 디스플레이가 없습니다";

bool DisplayMissing(const char *platform, const char *x11Display, const char *waylandDisplay)
{
    const bool x11 = named(x11Display), wayland = named(waylandDisplay);
    bool anyNamed = false;
    for (std::string_view choices = platform ? platform : ""; !choices.empty();) {
        // With "wayland;xcb:opt" and only DISPLAY set, "wayland" fails, then "xcb", cut at its
        // colon, returns false.
        const auto end = std::min(choices.find(';'), choices.size());
        const auto choice = choices.substr(0, end);
        const auto name = choice.substr(0, choice.find(':'));
        choices.remove_prefix(std::min(end + 1, choices.size()));
        if (name.empty())
            continue;
        anyNamed = true;
        if (name == "xcb" ? x11 : name.starts_with("wayland") ? wayland : true)
            return false;
    }
    // Names that all failed mean no display; a list without names, such as ";", needs either
    // variable.
    return anyNamed || (!x11 && !wayland);
}
