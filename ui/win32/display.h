#pragma once

#include <windows.h>

namespace ui::win32 {

// Dots per inch and frame sizes as the Windows the program runs on can tell them: the
// per-monitor functions of Windows 10 and 8.1 where they exist, looked up when the program
// runs, else the one system DPI and the classic calls, so that the program starts on Windows 7.

// The DPI of the monitor the window is on.
int windowDpi(HWND hwnd);
// The whole window for a client area, frame and menu bar drawn at that DPI.
RECT frameFor(RECT client, DWORD style, bool menu, DWORD exStyle, int dpi);
int systemMetric(int index, int dpi);
NONCLIENTMETRICSW nonClientMetrics(int dpi);
// Where windows may go on the monitor: the screen less the taskbar.
RECT workArea(HMONITOR monitor);

} // namespace ui::win32
