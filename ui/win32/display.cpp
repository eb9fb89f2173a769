/*
 * Answers questions of scale and screen space: a window's DPI, the frame around a client area,
 * system metrics, and the work area of a monitor. Functions that newer Windows versions add are
 * looked up once at run time, and each caller falls back to the classic call where its function is
 * missing or fails. The fallbacks take no DPI and answer for the system's.
 */
#include "display.h"

#include "late_bound.h"

namespace ui::win32 {

namespace {

// A null pointer means this Windows lacks the function; callers test the one they need.
struct Functions {
    // Windows 10 1607.
    UINT(WINAPI *getDpiForWindow)(HWND) = nullptr;
    BOOL(WINAPI *adjustWindowRectExForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
    int(WINAPI *getSystemMetricsForDpi)(int, UINT) = nullptr;
    BOOL(WINAPI *systemParametersInfoForDpi)(UINT, UINT, PVOID, UINT, UINT) = nullptr;
    // Windows 8.1, in shcore.dll; 0 asks for the effective DPI.
    HRESULT(WINAPI *getDpiForMonitor)(HMONITOR, int, UINT *, UINT *) = nullptr;
};

const Functions &functions() {
    // Looked up on the first call and kept for the life of the process.
    static const Functions found = [] {
        Functions out;
        const HMODULE user32 = GetModuleHandleW(L"user32.dll");
        out.getDpiForWindow = lateBound<decltype(out.getDpiForWindow)>(user32, "GetDpiForWindow");
        out.adjustWindowRectExForDpi =
            lateBound<decltype(out.adjustWindowRectExForDpi)>(user32, "AdjustWindowRectExForDpi");
        out.getSystemMetricsForDpi =
            lateBound<decltype(out.getSystemMetricsForDpi)>(user32, "GetSystemMetricsForDpi");
        out.systemParametersInfoForDpi = lateBound<decltype(out.systemParametersInfoForDpi)>(
            user32, "SystemParametersInfoForDpi");
        // shcore.dll is loaded just where GetDpiForWindow is missing, and stays loaded because the
        // pointer into it is kept.
        if (!out.getDpiForWindow)
            out.getDpiForMonitor = lateBound<decltype(out.getDpiForMonitor)>(
                LoadLibraryW(L"shcore.dll"), "GetDpiForMonitor");
        return out;
    }();
    return found;
}

// Windows 7 and 8 know one DPI for every monitor.
int systemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // 96 DPI is Windows' 100% scale, a usable answer if the device reports nothing.
    return dpi > 0 ? dpi : 96;
}

} // namespace

int windowDpi(HWND hwnd) {
    const Functions &f = functions();
    if (f.getDpiForWindow) {
        // 0 means the call failed, for instance on an invalid window; the search then goes on
        // below.
        if (const UINT dpi = f.getDpiForWindow(hwnd))
            return static_cast<int>(dpi);
    }
    UINT x = 0;
    UINT y = 0;
    if (f.getDpiForMonitor &&
        SUCCEEDED(
            f.getDpiForMonitor(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), 0, &x, &y)) &&
        x > 0)
        return static_cast<int>(x);
    return systemDpi();
}

// Before Windows 10 the frame of a window aware of each monitor's DPI is drawn at the system
// DPI wherever it is, as the classic call computes it.
RECT frameFor(RECT client, DWORD style, bool menu, DWORD exStyle, int dpi) {
    // The rectangle is a copy, grown outwards and returned. A client area starting at 0, 0 comes
    // back with a negative left and top when it has a border and caption, so the outer width is
    // right minus left, not right.
    const Functions &f = functions();
    if (!f.adjustWindowRectExForDpi ||
        !f.adjustWindowRectExForDpi(&client, style, menu, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&client, style, menu, exStyle);
    return client;
}

int systemMetric(int index, int dpi) {
    const Functions &f = functions();
    return f.getSystemMetricsForDpi ? f.getSystemMetricsForDpi(index, static_cast<UINT>(dpi))
                                    : GetSystemMetrics(index);
}

NONCLIENTMETRICSW nonClientMetrics(int dpi) {
    NONCLIENTMETRICSW metrics{};
    // Windows reads the size to know which version of the structure it is filling, so it must be
    // set before either call.
    metrics.cbSize = sizeof metrics;
    const Functions &f = functions();
    if (!f.systemParametersInfoForDpi ||
        !f.systemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                      static_cast<UINT>(dpi)))
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    return metrics;
}

// Coordinates are those of the whole virtual screen, so they can be negative on a monitor left of
// or above the primary one.
RECT workArea(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    // Without a monitor, or if it has just gone, the primary monitor's work area stands in.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

} // namespace ui::win32
