#include "DisplayScale.h"

#include <initializer_list>

namespace {

template <typename Function>
Function user32(const char *name)
{
    // user32 is loaded in every program with a window.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32"), name)));
}

using GetDpiForWindowFn = UINT(WINAPI *)(HWND);
using GetSystemMetricsForDpiFn = int(WINAPI *)(int, UINT);
using SystemParametersInfoForDpiFn = BOOL(WINAPI *)(UINT, UINT, PVOID, UINT, UINT);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);

const auto getDpiForWindow = user32<GetDpiForWindowFn>("GetDpiForWindow");
const auto getSystemMetricsForDpi = user32<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
const auto systemParametersInfoForDpi = user32<SystemParametersInfoForDpiFn>("SystemParametersInfoForDpi");
const auto adjustWindowRectExForDpi = user32<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");

// A font of the system's metrics, from the system DPI to `dpi`.
void rescale(LOGFONTW &font, UINT dpi)
{
    // The sign survives the scaling, and with it the meaning of the height: -12 at a system DPI of
    // 96 becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(DisplayScale::System()));
}

}  // namespace

UINT DisplayScale::System()
{
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : DesignDpi;
}

UINT DisplayScale::Of(HWND window)
{
    // A result of 0 means the window handle was not valid, so the system DPI answers instead.
    if (window && getDpiForWindow)
        if (UINT dpi = getDpiForWindow(window))
            return dpi;
    return System();
}

int DisplayScale::Metric(int index, UINT dpi)
{
    if (getSystemMetricsForDpi)
        return getSystemMetricsForDpi(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(System()));
}

NONCLIENTMETRICSW DisplayScale::NonClientMetrics(UINT dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (systemParametersInfoForDpi
        && systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    if (dpi != System()) {
        for (LOGFONTW *font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont,
                               &metrics.lfStatusFont, &metrics.lfMessageFont})
            rescale(*font, dpi);
        metrics.iCaptionWidth = MulDiv(metrics.iCaptionWidth, static_cast<int>(dpi), static_cast<int>(System()));
        metrics.iCaptionHeight = MulDiv(metrics.iCaptionHeight, static_cast<int>(dpi), static_cast<int>(System()));
    }
    return metrics;
}

RECT DisplayScale::Frame(DWORD style, DWORD exStyle, UINT dpi)
{
    // Growing an empty client rectangle leaves just the frame: {-8, -31, 8, 8} comes back as {8,
    // 31, 8, 8}.
    RECT outer{0, 0, 0, 0};
    if (!adjustWindowRectExForDpi || !adjustWindowRectExForDpi(&outer, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    return {-outer.left, -outer.top, outer.right, outer.bottom};
}

void DisplayScale::SizeClient(HWND window, int width, int height, const RECT &frame,
                              const std::function<POINT(int, int)> &place)
{
    int outerWidth = width + frame.left + frame.right, outerHeight = height + frame.top + frame.bottom;
    // The first pass trusts the frame, the second adds what was missing: if 400 was wanted and the
    // client came out 396 wide, the outer width grows by 4. The position is asked for again
    // because it may depend on the outer size.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const POINT at = place ? place(outerWidth, outerHeight) : POINT{};
        SetWindowPos(window, nullptr, at.x, at.y, outerWidth, outerHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE | (place ? 0 : SWP_NOMOVE));
        RECT client;
        GetClientRect(window, &client);
        // A client rectangle starts at 0, 0, so right and bottom are its width and height.
        if (client.right == width && client.bottom == height)
            return;
        outerWidth += width - client.right;
        outerHeight += height - client.bottom;
    }
}
