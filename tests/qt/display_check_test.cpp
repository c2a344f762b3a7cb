// The entry's question before Qt is started: is there a display to open the
// window on? Where there is none, Qt would abort with a core dump.
#include "../../src/qt/DisplayCheck.h"

#include <gtest/gtest.h>

TEST(DisplayCheck, AskedOfThePlatformQtWouldTry)
{
    struct Case {
        const char *platform, *x11, *wayland;
        bool missing;
    } cases[] = {
        // Qt's default platform is X11 or Wayland.
        {nullptr, nullptr, nullptr, true},
        {"", "", "", true},
        {nullptr, ":0", nullptr, false},
        {nullptr, nullptr, "wayland-0", false},
        // Named ones need their own display.
        {"xcb", nullptr, nullptr, true},
        {"xcb", nullptr, "wayland-0", true},
        {"xcb", ":0", nullptr, false},
        {"xcb:nograb", ":0", nullptr, false},
        {"wayland", nullptr, nullptr, true},
        {"wayland", ":0", nullptr, true},
        {"wayland-egl", nullptr, "wayland-0", false},
        {"wayland;xcb", ":0", nullptr, false},
        {"wayland;xcb", nullptr, nullptr, true},
        // Platforms without a display, and those Qt alone knows, are Qt's.
        {"offscreen", nullptr, nullptr, false},
        {"minimal", nullptr, nullptr, false},
        {"vnc:size=800x600", nullptr, nullptr, false},
        {"xcb;offscreen", nullptr, nullptr, false},
        {"wayland;eglfs", nullptr, nullptr, false},
        // Empty choices are no choices.
        {";", nullptr, nullptr, true},
        {";", ":0", nullptr, false},
        {"xcb;", nullptr, "wayland-0", true},
        {";offscreen", nullptr, nullptr, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayMissing(c.platform, c.x11, c.wayland), c.missing)
            << "QT_QPA_PLATFORM=" << (c.platform ? c.platform : "(unset)") << " DISPLAY=" << (c.x11 ? c.x11 : "(unset)")
            << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
}
