// potetoko.exe with its random generator seeded from the command line instead of the clock, so
// a test sees the same forecast and the same race on every run and can compare whole screens.
//
// Windows hands a new colour scheme to every program at once. Wine keeps each process's
// colours to itself, so this program also takes a scheme from the registry when a test asks
// its hidden window to: SetSysColors then changes its colours and sends every window
// WM_SYSCOLORCHANGE, as the system does when the player picks another scheme.
#include "language.h"
#include "main_window.h"
#include "rules/random_source.h"
#include "system_desktop.h"
#include "user_language.h"

#include <windows.h>

#include <cwchar>
#include <vector>

namespace {

constexpr UINT takeScheme = WM_APP + 1;

// The registry's names of the system colours, by COLOR_ index.
constexpr const wchar_t *colorNames[] = {L"Scrollbar",
                                         L"Background",
                                         L"ActiveTitle",
                                         L"InactiveTitle",
                                         L"Menu",
                                         L"Window",
                                         L"WindowFrame",
                                         L"MenuText",
                                         L"WindowText",
                                         L"TitleText",
                                         L"ActiveBorder",
                                         L"InactiveBorder",
                                         L"AppWorkSpace",
                                         L"Hilight",
                                         L"HilightText",
                                         L"ButtonFace",
                                         L"ButtonShadow",
                                         L"GrayText",
                                         L"ButtonText",
                                         L"InactiveTitleText",
                                         L"ButtonHilight",
                                         L"ButtonDkShadow",
                                         L"ButtonLight",
                                         L"InfoText",
                                         L"InfoWindow",
                                         L"ButtonAlternateFace",
                                         L"HotTrackingColor",
                                         L"GradientActiveTitle",
                                         L"GradientInactiveTitle",
                                         L"MenuHilight",
                                         L"MenuBar"};

void takeSchemeFromRegistry() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Colors", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    std::vector<int> indices;
    std::vector<COLORREF> values;
    for (int i = 0; i < static_cast<int>(std::size(colorNames)); ++i) {
        wchar_t text[64] = {};
        DWORD size = sizeof text - sizeof(wchar_t);
        unsigned r = 0, g = 0, b = 0;
        if (RegQueryValueExW(key, colorNames[i], nullptr, nullptr, reinterpret_cast<BYTE *>(text),
                             &size) == ERROR_SUCCESS &&
            std::swscanf(text, L"%u %u %u", &r, &g, &b) == 3) {
            indices.push_back(i);
            values.push_back(RGB(r, g, b));
        }
    }
    RegCloseKey(key);
    SetSysColors(static_cast<int>(indices.size()), indices.data(), values.data());
}

LRESULT CALLBACK hookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == takeScheme) {
        takeSchemeFromRegistry();
        return 1;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    WNDCLASSW hook{};
    hook.lpfnWndProc = hookProc;
    hook.hInstance = instance;
    hook.lpszClassName = L"PotetokoTestHook";
    RegisterClassW(&hook);
    CreateWindowExW(0, hook.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                    nullptr);

    ui::chooseLanguage(ui::win32::userLanguages());
    ui::win32::SystemDesktop desktop(instance);
    rules::Mt19937Source random(static_cast<std::uint32_t>(std::wcstoul(commandLine, nullptr, 10)));
    MainWindow form(desktop, random);
    desktop.show(form);
    return desktop.run();
}
