// Prints where potetoko.exe's windows stand, in screen pixels, for the end-to-end test: the
// main window's client area, its menu bar entries, and the version dialog's client area.
#include <windows.h>

#include <cstdio>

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

int main() {
    const HWND window = FindWindowW(L"PotetokoMain", nullptr);
    if (!window) {
        std::printf("no main window\n");
        return 1;
    }
    printClient("client", window);
    // Menus belong to their process, so the entries' places are read off the screen; this is
    // the height of the bar above the client area.
    std::printf("menubar %d\n", GetSystemMetrics(SM_CYMENU));
    if (const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr))
        printClient("dialog", dialog);
    return 0;
}
