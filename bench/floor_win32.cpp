// The least a Windows window can do for a race, the floor the game is measured against: the
// main window's own WM_PAINT copies prepared bitmaps with BitBlt, each step invalidates only the
// moved runner's old and new rectangle, and no GDI object is made while the race runs.

#include "floor_race.h"
#include "picture.h"

#include <windows.h>

#include <chrono>

namespace {

using namespace floor_race;

enum TimerId : UINT_PTR { gateTimer = 1, runningTimer, gallopTimer };

RECT winRect(Rect r) {
    return {r.x, r.y, r.right(), r.bottom()};
}

COLORREF colorRef(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

void fill(HDC dc, Rect r, Rgb color) {
    const RECT area = winRect(r);
    HBRUSH brush = CreateSolidBrush(colorRef(color));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// A memory DC holding a bitmap the window's pixels can be copied from; both live as long as
// the program.
HDC bitmapDc(HDC screen, int width, int height) {
    HDC dc = CreateCompatibleDC(screen);
    SelectObject(dc, CreateCompatibleBitmap(screen, width, height));
    return dc;
}

HDC frameDc(HDC screen, int horse, ui::Frame frame) {
    const ui::Picture picture = ui::framePicture(horse, frame);
    HDC dc = bitmapDc(screen, picture->width, picture->height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = -picture->height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, DWORD(picture->width), DWORD(picture->height), 0, 0, 0,
                      UINT(picture->height), picture->pixels.data(), &info, DIB_RGB_COLORS);
    return dc;
}

HDC stillDc(HDC screen, bool gateOpen) {
    HDC dc = bitmapDc(screen, clientWidth, clientHeight);
    fill(dc, {0, 0, clientWidth, clientHeight}, white);
    fill(dc, turf, turfGreen);
    RECT edge = winRect(turf);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    for (int k = 0; k < runners; ++k) {
        fill(dc, laneTag(k), bracketColors[k]);
        RECT tag = winRect(laneTag(k));
        DrawEdge(dc, &tag, EDGE_SUNKEN, BF_RECT);
        SetTextColor(dc, colorRef(k == 1 ? white : black));
        const wchar_t digit[] = {wchar_t(L'1' + k), 0};
        DrawTextW(dc, digit, 1, &tag, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    fill(dc, gateLine, gateOpen ? turfGreen : black);
    for (std::size_t i = 0; i < doorRows.size(); ++i)
        fill(dc, door(int(i)), gateOpen ? black : turfGreen);
    return dc;
}

struct Floor {
    Race race{std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    HDC frames[runners][2] = {};
    HDC still[2] = {};
    bool started = false;
};

Floor *floorOf(HWND hwnd) {
    return reinterpret_cast<Floor *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// A step shorter than a pixel leaves the picture as it is.
void invalidate(HWND hwnd, const Race::Move &move) {
    if (move.before.x == move.after.x)
        return;
    RECT dirty{};
    const RECT before = winRect(move.before), after = winRect(move.after);
    UnionRect(&dirty, &before, &after);
    InvalidateRect(hwnd, &dirty, FALSE);
}

void paint(HWND hwnd, const Floor &floor) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const RECT &dirty = ps.rcPaint;
    BitBlt(dc, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top,
           floor.still[floor.race.gateOpen() ? 1 : 0], dirty.left, dirty.top, SRCCOPY);
    for (int k = 0; k < runners; ++k) {
        const RECT runner = winRect(floor.race.runner(k));
        RECT shown{};
        if (IntersectRect(&shown, &runner, &dirty))
            BitBlt(dc, runner.left, runner.top, frameWidth, frameHeight,
                   floor.frames[k][floor.race.frame()], 0, 0, SRCCOPY);
    }
    EndPaint(hwnd, &ps);
}

void openGate(HWND hwnd, Floor &floor) {
    KillTimer(hwnd, gateTimer);
    RECT gate = winRect(gateLine);
    gate.right = winRect(door(0)).right;
    InvalidateRect(hwnd, &gate, FALSE);
    for (const Race::Move &move : floor.race.openGate())
        invalidate(hwnd, move);
    SetTimer(hwnd, runningTimer, tickMs, nullptr);
    SetTimer(hwnd, gallopTimer, gallopMs, nullptr);
}

void runningTick(HWND hwnd, Floor &floor) {
    invalidate(hwnd, floor.race.tick());
    if (!floor.race.allHome())
        return;
    KillTimer(hwnd, runningTimer);
    KillTimer(hwnd, gallopTimer);
    MessageBoxW(hwnd, L"ぜんとうゴール", L"ぽてとこ", MB_OK);
    DestroyWindow(hwnd);
}

void gallop(HWND hwnd, Floor &floor) {
    floor.race.gallop();
    for (int k = 0; k < runners; ++k) {
        const RECT runner = winRect(floor.race.runner(k));
        InvalidateRect(hwnd, &runner, FALSE);
    }
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Floor *floor = floorOf(hwnd);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint(hwnd, *floor);
        return 0;
    case WM_LBUTTONUP:
        if (!floor->started && startButton.contains(short(LOWORD(lParam)), short(HIWORD(lParam)))) {
            floor->started = true;
            SetTimer(hwnd, gateTimer, gateMs, nullptr);
        }
        return 0;
    case WM_TIMER:
        if (wParam == runningTimer)
            runningTick(hwnd, *floor);
        else if (wParam == gallopTimer)
            gallop(hwnd, *floor);
        else if (wParam == gateTimer)
            openGate(hwnd, *floor);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    Floor floor;
    HDC screen = GetDC(nullptr);
    for (int k = 0; k < runners; ++k) {
        floor.frames[k][0] = frameDc(screen, k + 1, ui::Frame::A);
        floor.frames[k][1] = frameDc(screen, k + 1, ui::Frame::B);
    }
    floor.still[0] = stillDc(screen, false);
    floor.still[1] = stillDc(screen, true);
    ReleaseDC(nullptr, screen);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"PotetokoFloor";
    RegisterClassExW(&windowClass);

    constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND hwnd = CreateWindowExW(0, windowClass.lpszClassName, L"ぽてとこ", style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, &floor);
    ShowWindow(hwnd, show);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
