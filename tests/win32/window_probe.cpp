// Prints where potetoko.exe's windows stand, in screen pixels, for the end-to-end test: the
// main window's client area, its menu bar entries, and the version dialog's client area.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void printClient(const char *what, HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    std::printf("%s %ld %ld %ld %ld\n", what, origin.x, origin.y, client.right - client.left,
                client.bottom - client.top);
}

} // namespace

int main(int argc, char **argv) {
    const HWND window = FindWindowW(L"PotetokoMain", nullptr);
    if (!window) {
        std::printf("no main window\n");
        return 1;
    }
    if (argc == 4 && std::string_view(argv[1]) == "text") {
        const POINT at{std::atoi(argv[2]), std::atoi(argv[3])};
        const HWND child = ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE);
        wchar_t text[256] = {};
        if (child && child != window)
            SendMessageW(child, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
        char utf8[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    printClient("client", window);
    // Menus belong to their process, so the entries' places are read off the screen; this is
    // the height of the bar above the client area.
    std::printf("menubar %d\n", GetSystemMetrics(SM_CYMENU));
    if (const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr))
        printClient("dialog", dialog);
    return 0;
}
