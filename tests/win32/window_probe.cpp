// Prints where potetoko.exe's windows stand, in screen pixels, for the end-to-end test: the
// main window's client area, its menu bar entries, and the version dialog's client area. With
// "labels", the window text of every visible static child, as a screen reader reads it, one a
// line; with "boxes", each message box's size, title, text and button.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

std::string utf8(const wchar_t *text) {
    char out[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
    return out;
}

std::wstring windowText(HWND hwnd) {
    wchar_t text[256] = {};
    SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

bool isStatic(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return std::wstring_view(name) == L"Static" || std::wstring_view(name) == L"STATIC";
}

BOOL CALLBACK printLabel(HWND child, LPARAM) {
    const std::wstring text = windowText(child);
    if (isStatic(child) && IsWindowVisible(child))
        std::printf("%s\n", utf8(text.c_str()).c_str());
    return TRUE;
}

BOOL CALLBACK appendStatic(HWND child, LPARAM out) {
    if (isStatic(child))
        *reinterpret_cast<std::wstring *>(out) += windowText(child);
    return TRUE;
}

// The left and right edges of the box's visible button, in its client area.
BOOL CALLBACK findButton(HWND child, LPARAM out) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (std::wstring_view(name) == L"Button" && IsWindowVisible(child)) {
        auto *edges = reinterpret_cast<RECT *>(out);
        GetWindowRect(child, edges);
        MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(edges), 2);
    }
    return TRUE;
}

BOOL CALLBACK printBox(HWND window, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring_view(name) != L"#32770" || !IsWindowVisible(window))
        return TRUE;
    RECT frame{};
    GetWindowRect(window, &frame);
    std::wstring text;
    EnumChildWindows(window, appendStatic, reinterpret_cast<LPARAM>(&text));
    RECT client{};
    GetClientRect(window, &client);
    RECT button{};
    EnumChildWindows(window, findButton, reinterpret_cast<LPARAM>(&button));
    std::printf("box %ld %ld \"%s\" \"%s\" client %ld button %ld %ld\n", frame.right - frame.left,
                frame.bottom - frame.top, utf8(windowText(window).c_str()).c_str(),
                utf8(text.c_str()).c_str(), client.right, button.left, button.right);
    return TRUE;
}

} // namespace

int main(int argc, char **argv) {
    const HWND window = FindWindowW(L"PotetokoMain", nullptr);
    if (!window) {
        std::printf("no main window\n");
        return 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "labels") {
        EnumChildWindows(window, printLabel, 0);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "boxes") {
        EnumWindows(printBox, 0);
        return 0;
    }
    if (argc == 4 && std::string_view(argv[1]) == "text") {
        const POINT at{std::atoi(argv[2]), std::atoi(argv[3])};
        const HWND child = ChildWindowFromPointEx(window, at, CWP_SKIPINVISIBLE);
        const std::wstring text = child && child != window ? windowText(child) : std::wstring();
        std::printf("%s\n", utf8(text.c_str()).c_str());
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
