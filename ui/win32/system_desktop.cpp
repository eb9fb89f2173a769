#include "system_desktop.h"

#include "identity.h"
#include "native_window.h"
#include "window.h"

#include <string>

namespace ui {

namespace {

constexpr wchar_t ownerClass[] = L"PotetokoDialogOwner";

} // namespace

SystemDesktop::SystemDesktop(HINSTANCE instance)
    : m_instance(instance) {
    NativeWindow::registerClasses(instance);
    WNDCLASSEXW owner{};
    owner.cbSize = sizeof owner;
    owner.lpfnWndProc = DefWindowProcW;
    owner.hInstance = instance;
    owner.lpszClassName = ownerClass;
    RegisterClassExW(&owner);
    // Never shown, so its dialogs have neither a taskbar button nor an owner the player sees.
    m_dialogOwner = CreateWindowExW(0, ownerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr);
}

SystemDesktop::~SystemDesktop() {
    m_closed.clear();
    m_windows.clear();
    DestroyWindow(m_dialogOwner);
    UnregisterClassW(ownerClass, m_instance);
    NativeWindow::unregisterClasses(m_instance);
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

// The box's own loop goes on delivering timer ticks to every window; the game fences the
// running step itself before its first box.
void SystemDesktop::message(Window &owner, const Text &text) {
    const auto found = m_windows.find(&owner);
    const HWND parent = found != m_windows.end() ? found->second->hwnd() : nullptr;
    const std::wstring body(text.begin(), text.end());
    const std::wstring title(applicationTitle.begin(), applicationTitle.end());
    MessageBoxW(parent, body.c_str(), title.c_str(), MB_OK);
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
    auto native = std::make_unique<NativeWindow>(*this, window);
    NativeWindow &shown = *native;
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

void SystemDesktop::closedByPlayer(NativeWindow &native) {
    close(native.model());
}

void SystemDesktop::takeDown(Window &window) {
    const auto found = m_windows.find(&window);
    if (found == m_windows.end())
        return;
    found->second->takeDown();
    m_closed.push_back(std::move(found->second));
    m_windows.erase(found);
}

int SystemDesktop::run() {
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        bool used = false;
        for (const auto &[model, native] : m_windows) {
            if (native->translateKey(msg)) {
                used = true;
                break;
            }
        }
        if (!used) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        m_closed.clear();
    }
    return static_cast<int>(msg.wParam);
}

} // namespace ui
