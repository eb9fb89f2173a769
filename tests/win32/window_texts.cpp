// Prints what every visible top-level window shows in words, for tests of programs that are not
// ours to probe from inside (the installer): a line with the window's title, then a line per
// visible child with its class, its check mark if it is a check box or a radio button, and its
// text, line breaks written as \n.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string utf8(const std::wstring &text) {
    std::string out;
    for (const wchar_t c : text) {
        if (c == L'\r')
            continue;
        if (c == L'\n') {
            out += "\\n";
            continue;
        }
        char bytes[8] = {};
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, &c, 1, bytes, sizeof bytes, nullptr, nullptr);
        out.append(bytes, length);
    }
    return out;
}

std::wstring windowText(HWND hwnd) {
    const auto length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::wstring className(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

BOOL CALLBACK printChild(HWND child, LPARAM) {
    if (!IsWindowVisible(child))
        return TRUE;
    const std::wstring name = className(child);
    std::string mark;
    const auto type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
    const bool checkable = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    if (std::wstring_view(name) == L"Button" && checkable)
        mark = SendMessageW(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? " [x]" : " [ ]";
    std::printf("  %s%s \"%s\"\n", utf8(name).c_str(), mark.c_str(),
                utf8(windowText(child)).c_str());
    return TRUE;
}

BOOL CALLBACK printWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window) || GetWindowTextLengthW(window) == 0)
        return TRUE;
    std::printf("window \"%s\"\n", utf8(windowText(window)).c_str());
    EnumChildWindows(window, printChild, 0);
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(printWindow, 0);
    return 0;
}
