#include "system_desktop.h"

#include "display.h"
#include "identity.h"
#include "window.h"
#include "window_peer.h"

#include <string>
#include <string_view>

namespace ui::win32 {

namespace {

constexpr wchar_t ownerClass[] = L"PotetokoDialogOwner";
// Posted to the dialog owner: show the next box that was asked for.
constexpr UINT showBoxMessage = WM_APP + 1;

BOOL CALLBACK centreChild(HWND child, LPARAM width) {
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&place), 2);
    SetWindowPos(child, nullptr, (static_cast<int>(width) - (place.right - place.left)) / 2,
                 place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

// Wine sizes a box to its text alone, and a window manager that draws the title bar itself
// then has no room left for the title beside the icon and the buttons. The box grows to fit
// the title twice over in the caption font, for a title-bar font larger than Windows' own, and
// an icon and three buttons; its text and button stay in the middle. A box that is wide enough
// already stays as it is.
void fitTitle(HWND box) {
    const int dpi = windowDpi(box);
    const NONCLIENTMETRICSW metrics = nonClientMetrics(dpi);
    const HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, font);
    wchar_t title[256] = {};
    const int length = GetWindowTextW(box, title, 256);
    SIZE size{};
    GetTextExtentPoint32W(dc, title, length, &size);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    DeleteObject(font);

    const int needed = 2 * size.cx + 4 * systemMetric(SM_CXSIZE, dpi) +
                       systemMetric(SM_CXSMICON, dpi) + 2 * systemMetric(SM_CXFIXEDFRAME, dpi);
    RECT frame{};
    GetWindowRect(box, &frame);
    const int grow = needed - (frame.right - frame.left);
    if (grow <= 0)
        return;
    SetWindowPos(box, nullptr, frame.left - grow / 2, frame.top, frame.right - frame.left + grow,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(box, &client);
    EnumChildWindows(box, centreChild, client.right);
}

// Once the box has laid itself out.
LRESULT CALLBACK watchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    const auto *call = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
    if (code == HC_ACTION && call->message == WM_INITDIALOG) {
        wchar_t name[16] = {};
        GetClassNameW(call->hwnd, name, 16);
        if (std::wstring_view(name) == L"#32770")
            fitTitle(call->hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

SystemDesktop::SystemDesktop(HINSTANCE instance)
    : m_instance(instance) {
    WindowPeer::registerClasses(instance);
    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = ownerProcedure;
    owner.hInstance = instance;
    owner.lpszClassName = ownerClass;
    RegisterClassExW(&owner);
    // Never shown, so its dialogs have neither a taskbar button nor an owner the player sees.
    m_dialogOwner = CreateWindowExW(0, ownerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr);
    SetWindowLongPtrW(m_dialogOwner, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK SystemDesktop::ownerProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
    if (message != showBoxMessage)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (auto *desktop = reinterpret_cast<SystemDesktop *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
        desktop->showNextBox();
    return 0;
}

SystemDesktop::~SystemDesktop() {
    m_windows.clear();
    DestroyWindow(m_dialogOwner);
    UnregisterClassW(ownerClass, m_instance);
    WindowPeer::unregisterClasses(m_instance);
}

Rgb SystemDesktop::systemColor(SystemColor color) const {
    int index = COLOR_WINDOWTEXT;
    switch (color) {
    case SystemColor::HighlightText:
        index = COLOR_HIGHLIGHTTEXT;
        break;
    case SystemColor::ButtonFace:
        index = COLOR_BTNFACE;
        break;
    case SystemColor::ButtonText:
        index = COLOR_BTNTEXT;
        break;
    case SystemColor::WindowText:
        break;
    }
    const COLORREF value = GetSysColor(index);
    return Rgb{GetRValue(value), GetGValue(value), GetBValue(value)};
}

void SystemDesktop::message(Window &owner, const Text &text, std::function<void()> answered) {
    m_boxes.push_back({&owner, text, std::move(answered)});
    PostMessageW(m_dialogOwner, showBoxMessage, 0, 0);
}

// MessageBoxW's own loop goes on delivering timer ticks to every window, and could deliver the
// message for another box: that one waits until this one has been answered. A box whose owner
// has been taken down meanwhile is not answered.
void SystemDesktop::showNextBox() {
    if (m_boxShown || m_boxes.empty())
        return;
    const Box box = std::move(m_boxes.front());
    m_boxes.pop_front();
    const auto found = m_windows.find(box.owner);
    if (found != m_windows.end()) {
        const std::wstring body(box.text.begin(), box.text.end());
        const std::wstring title(applicationTitle.begin(), applicationTitle.end());
        const HHOOK hook =
            SetWindowsHookExW(WH_CALLWNDPROCRET, watchBoxes, nullptr, GetCurrentThreadId());
        m_boxShown = true;
        MessageBoxW(found->second->hwnd(), body.c_str(), title.c_str(), MB_OK);
        m_boxShown = false;
        if (hook)
            UnhookWindowsHookEx(hook);
        if (m_windows.count(box.owner) != 0)
            box.answered();
    }
    if (!m_boxes.empty())
        PostMessageW(m_dialogOwner, showBoxMessage, 0, 0);
}

void SystemDesktop::beep() {
    MessageBeep(MB_OK);
}

void SystemDesktop::endProgram() {
    PostQuitMessage(0);
}

void SystemDesktop::show(Window &window) {
    const auto found = m_windows.find(&window);
    if (found != m_windows.end()) {
        found->second->bringToFront();
        return;
    }
    auto native = std::make_unique<WindowPeer>(*this, window);
    WindowPeer &shown = *native;
    m_windows.emplace(&window, std::move(native));
    window.opened();
    shown.showFirst();
}

void SystemDesktop::close(Window &window) {
    takeDown(window);
    window.closed();
    if (m_windows.empty())
        PostQuitMessage(0);
}

void SystemDesktop::closedByPlayer(WindowPeer &native) {
    close(native.model());
}

void SystemDesktop::takeDown(Window &window) {
    std::erase_if(m_boxes, [&window](const Box &box) { return box.owner == &window; });
    const auto found = m_windows.find(&window);
    if (found == m_windows.end())
        return;
    found->second->takeDown();
    m_dispatcher.retire(std::move(found->second));
    m_windows.erase(found);
}

int SystemDesktop::run() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        m_dispatcher.run([this, &msg] {
            for (const auto &[model, native] : m_windows) {
                if (native->translateKey(msg))
                    return;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        });
    }
    return static_cast<int>(msg.wParam);
}

} // namespace ui::win32
