#pragma once

#include <windows.h>

#include <functional>

// Pixels at a window's DPI. The per-monitor functions came with Windows 10
// (1607); they are looked up at run time, and on older systems everything
// falls back to the system DPI, which a system-aware program gets there.
class DisplayScale {
public:
    static constexpr UINT DesignDpi = 96;

    // The DPI the window is shown at; the system's without one.
    static UINT Of(HWND window);
    // The system DPI (the primary screen's at log-on).
    static UINT System();

    // A length designed at 96 DPI, at `dpi`.
    static int Scale(int designed, UINT dpi) { return MulDiv(designed, static_cast<int>(dpi), DesignDpi); }

    static int Metric(int index, UINT dpi);
    static NONCLIENTMETRICSW NonClientMetrics(UINT dpi);
    // The frame around a client area: how far each edge of the window lies
    // outside it (left, top, right, bottom, all positive).
    static RECT Frame(DWORD style, DWORD exStyle, UINT dpi);

    // Sizes the window so that its client area comes out at width x height:
    // from `frame` (what the system says it draws), then corrected by what
    // it did draw. `place` gives the top-left corner for an outer size;
    // without it the window keeps its place.
    static void SizeClient(HWND window, int width, int height, const RECT &frame,
                           const std::function<POINT(int outerWidth, int outerHeight)> &place = {});
};
