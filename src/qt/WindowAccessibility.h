#pragma once

// Presents a top-level window made straight from a plain widget (the form)
// to screen readers as an application window, a frame, rather than as the
// filler Qt makes of any plain widget. Safe to call repeatedly; call it
// before the window is shown.
void InstallWindowAccessibility();
