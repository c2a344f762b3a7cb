#pragma once

// Qt aborts, dumping core, when its platform has no display to connect to.
// The entry asks first and says so in one line instead.

// Whether the window would have no display to open on. `platform` is
// QT_QPA_PLATFORM: a ';' list of platforms to try in turn, each
// "name[:options]"; with no name in it, Qt's default, X11 or Wayland. xcb needs
// DISPLAY, the wayland platforms WAYLAND_DISPLAY; any other platform
// (offscreen, vnc, eglfs, ...) is left to Qt. Null counts as empty.
bool DisplayMissing(const char *platform, const char *x11Display, const char *waylandDisplay);

// The line the entry prints then, English and Korean.
extern const char NoDisplayMessage[];
