// Prints where potetoko.exe's windows stand, in screen pixels, for the end-to-end test: the
// main window's client area, its menu bar entries, and the version dialog's client area. With
// "labels", the window text of every visible static child, as a screen reader reads it, one a
// line; with "boxes", each message box's size, title, text and button; with "resources", the
// GDI and USER objects the program's process holds; with "focus" and "children", what the main
// window's accessible object says has the focus and what its children are, as a screen reader
// asks it; with "statics main" or "statics dialog", where each label's window stands; with
// "scheme", potetoko_seeded.exe takes the colour scheme written in the registry; with "about N",
// the version dialog is opened and closed N times; with "live MS", the main window's live-region
// events of the next MS milliseconds, each with the text of the object it names, from before
// the program starts if need be. With "serve", it answers such commands one a line from its
// input, each answer ended by "end <status>": a test that asks hundreds of times then pays for
// the start of a Wine process once.
#include <windows.h>

#include <oleacc.h>
#include <winternl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// A visible static child's place in its window's client area, and its text.
BOOL CALLBACK printStatic(HWND child, LPARAM parent) {
    if (!isStatic(child) || !IsWindowVisible(child))
        return TRUE;
    RECT place{};
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, reinterpret_cast<HWND>(parent), reinterpret_cast<POINT *>(&place), 2);
    std::printf("%ld %ld %ld %ld %s\n", place.left, place.top, place.right - place.left,
                place.bottom - place.top, utf8(windowText(child).c_str()).c_str());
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

// One entry of a process's GDI handle table, which its PEB points to: the same layout on Windows
// and in Wine.
struct GdiHandleEntry {
    std::uint64_t object;
    std::uint16_t processId;
    std::uint16_t count;
    std::uint8_t extType;
    std::uint8_t generation;
    std::uint8_t type;
    std::uint8_t flags;
    std::uint64_t user;
};
static_assert(sizeof(GdiHandleEntry) == 24);
constexpr std::size_t gdiHandleCount = 0x10000;
// Where PEB.GdiSharedHandleTable lies in a 64-bit process.
constexpr std::size_t pebGdiTable = 0xF8;

bool readGdiTable(HANDLE process, std::vector<GdiHandleEntry> &entries) {
    using Query = NTSTATUS(NTAPI *)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    ULONG length = 0;
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, &length) != 0)
        return false;
    std::uint64_t table = 0;
    SIZE_T read = 0;
    if (!ReadProcessMemory(process,
                           reinterpret_cast<const char *>(basic.PebBaseAddress) + pebGdiTable,
                           &table, sizeof table, &read) ||
        !table)
        return false;
    entries.resize(gdiHandleCount);
    return ReadProcessMemory(process, reinterpret_cast<const void *>(table), entries.data(),
                             entries.size() * sizeof(GdiHandleEntry), &read) != FALSE;
}

unsigned liveObjects(const std::vector<GdiHandleEntry> &entries) {
    unsigned live = 0;
    for (const GdiHandleEntry &entry : entries)
        live += entry.type != 0;
    return live;
}

// The live entries by type, "type:count" in hexadecimal types, to tell what a leak is made of.
std::string liveByType(const std::vector<GdiHandleEntry> &entries) {
    unsigned counts[256] = {};
    for (const GdiHandleEntry &entry : entries)
        ++counts[entry.type];
    std::string out;
    char item[32];
    for (int type = 1; type < 256; ++type) {
        if (counts[type]) {
            std::snprintf(item, sizeof item, " %x:%u", type, counts[type]);
            out += item;
        }
    }
    return out;
}

// How many objects were made between two readings: each new object in an entry moves that
// entry's generation on by one, wrapping after 255, so the readings must lie close enough
// together for no entry to be reused 255 times in between.
unsigned long madeBetween(const std::vector<GdiHandleEntry> &before,
                          const std::vector<GdiHandleEntry> &after) {
    unsigned long made = 0;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
        made += static_cast<std::uint8_t>(after[i].generation - before[i].generation);
    return made;
}

struct WindowCount {
    DWORD process;
    unsigned count;
};

BOOL CALLBACK countChild(HWND, LPARAM out) {
    ++reinterpret_cast<WindowCount *>(out)->count;
    return TRUE;
}

// Every window of the process, shown or not, with its children.
BOOL CALLBACK countWindow(HWND window, LPARAM out) {
    auto *windows = reinterpret_cast<WindowCount *>(out);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == windows->process) {
        ++windows->count;
        EnumChildWindows(window, countChild, out);
    }
    return TRUE;
}

// What GetGuiResources says of the process, and, as Wine's answers 0 to both, the objects its
// GDI handle table holds and the windows it has; over a span of milliseconds, also how many GDI
// objects it made, in readings a tenth of a second apart.
int printResources(HWND window, int span) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process);
    if (!handle) {
        std::printf("cannot open the process\n");
        return 1;
    }
    std::vector<GdiHandleEntry> entries;
    bool table = readGdiTable(handle, entries);
    unsigned long made = 0;
    for (int waited = 0; table && waited < span; waited += 100) {
        Sleep(100);
        std::vector<GdiHandleEntry> later;
        table = readGdiTable(handle, later);
        made += madeBetween(entries, later);
        entries = std::move(later);
    }
    WindowCount windows{process, 0};
    EnumWindows(countWindow, reinterpret_cast<LPARAM>(&windows));
    std::printf("resources gdi %lu user %lu table %u windows %u made %lu types%s\n",
                GetGuiResources(handle, GR_GDIOBJECTS), GetGuiResources(handle, GR_USEROBJECTS),
                table ? liveObjects(entries) : 0, windows.count, made,
                table ? liveByType(entries).c_str() : "");
    CloseHandle(handle);
    return table ? 0 : 1;
}

std::string utf8(BSTR text) {
    return text ? utf8(static_cast<const wchar_t *>(text)) : std::string();
}

std::string nameOf(IAccessible *object, VARIANT child) {
    BSTR name = nullptr;
    object->get_accName(child, &name);
    const std::string out = utf8(name);
    SysFreeString(name);
    return out;
}

std::string roleOf(IAccessible *object, VARIANT child) {
    VARIANT role{};
    if (FAILED(object->get_accRole(child, &role)) || role.vt != VT_I4)
        return "?";
    wchar_t text[128] = {};
    GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
    return utf8(text);
}

LONG stateOf(IAccessible *object, VARIANT child) {
    VARIANT state{};
    if (FAILED(object->get_accState(child, &state)) || state.vt != VT_I4)
        return 0;
    return state.lVal;
}

VARIANT self() {
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = CHILDID_SELF;
    return id;
}

// One line for an accessible element: its name, its role, and whether it is focused or unavailable.
void printElement(const char *what, IAccessible *object, VARIANT child) {
    const LONG state = stateOf(object, child);
    std::printf("%s \"%s\" %s%s%s\n", what, nameOf(object, child).c_str(),
                roleOf(object, child).c_str(), state & STATE_SYSTEM_FOCUSED ? " focused" : "",
                state & STATE_SYSTEM_UNAVAILABLE ? " unavailable" : "");
}

int printAccessible(HWND window, bool children) {
    IAccessible *client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&client)))) {
        std::printf("no accessible object\n");
        return 1;
    }
    if (!children) {
        VARIANT focus{};
        client->get_accFocus(&focus);
        if (focus.vt == VT_I4) {
            printElement("focus", client, focus);
        } else if (focus.vt == VT_DISPATCH && focus.pdispVal) {
            // A child window: what its client area says, as for the window itself.
            IAccessible *child = nullptr;
            HWND focused = nullptr;
            if (SUCCEEDED(focus.pdispVal->QueryInterface(__uuidof(IAccessible),
                                                         reinterpret_cast<void **>(&child)))) {
                WindowFromAccessibleObject(child, &focused);
                child->Release();
            }
            focus.pdispVal->Release();
            IAccessible *area = nullptr;
            if (focused && SUCCEEDED(AccessibleObjectFromWindow(
                               focused, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                               reinterpret_cast<void **>(&area)))) {
                printElement(IsWindowEnabled(focused) ? "focus" : "focus disabled", area, self());
                area->Release();
            } else {
                std::printf("focus unknown\n");
            }
        } else {
            std::printf("focus none\n");
        }
    } else {
        long count = 0;
        client->get_accChildCount(&count);
        std::vector<VARIANT> found(static_cast<std::size_t>(count));
        long got = 0;
        AccessibleChildren(client, 0, count, found.data(), &got);
        for (long i = 0; i < got; ++i) {
            VARIANT &child = found[static_cast<std::size_t>(i)];
            if (child.vt == VT_I4) {
                long x = 0, y = 0, w = 0, h = 0;
                client->accLocation(&x, &y, &w, &h, child);
                const LONG state = stateOf(client, child);
                std::printf("drawn %ld \"%s\" %s at %ld %ld %ld %ld%s\n", child.lVal,
                            nameOf(client, child).c_str(), roleOf(client, child).c_str(), x, y, w,
                            h, state & STATE_SYSTEM_FOCUSABLE ? " focusable" : "");
            }
            VariantClear(&child);
        }
        std::printf("children %ld\n", got);
    }
    client->Release();
    return 0;
}

BOOL CALLBACK findOk(HWND child, LPARAM out) {
    if (windowText(child) != L"OK")
        return TRUE;
    *reinterpret_cast<HWND *>(out) = child;
    return FALSE;
}

// The version dialog's OK once the dialog is on the screen, or, with shown false, nothing once
// the dialog has gone; nothing either way after ten seconds.
HWND waitForDialog(bool shown) {
    for (int waited = 0; waited < 10000; ++waited) {
        const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr);
        if (!shown && !dialog)
            return nullptr;
        HWND ok = nullptr;
        if (shown && dialog && IsWindowVisible(dialog))
            EnumChildWindows(dialog, findOk, reinterpret_cast<LPARAM>(&ok));
        if (ok)
            return ok;
        Sleep(1);
    }
    return shown ? nullptr : FindWindowW(L"PotetokoDialog", nullptr);
}

// The version dialog opened from the menu and closed, times over, in turn by its close box,
// Esc, Enter and a click on OK. 0 once each time it opened and went.
int openAndCloseAbout(HWND window, int times) {
    for (int time = 0; time < times; ++time) {
        // The menu bar's first command, as a click on it sends it.
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(1, 0), 0);
        const HWND ok = waitForDialog(true);
        if (!ok) {
            std::printf("time %d: no version dialog with its OK\n", time + 1);
            return 1;
        }
        switch (time % 4) {
        case 0:
            PostMessageW(GetParent(ok), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case 1:
        case 2:
            // To the focused OK, as the keyboard sends it, through the program's message loop.
            PostMessageW(ok, WM_KEYDOWN, time % 4 == 1 ? VK_ESCAPE : VK_RETURN, 1);
            break;
        default:
            PostMessageW(ok, BM_CLICK, 0, 0);
            break;
        }
        if (waitForDialog(false)) {
            std::printf("time %d: the version dialog stayed open\n", time + 1);
            return 1;
        }
    }
    std::printf("opened and closed %d times\n", times);
    return 0;
}

// EVENT_OBJECT_LIVEREGIONCHANGED, which the headers give only to programs for Windows 8.
constexpr DWORD liveRegionChanged = 0x8019;

struct LiveChange {
    HWND hwnd;
    LONG object;
    LONG child;
};
std::vector<LiveChange> liveChanges;

// Kept to be read in turn: reading an object waits on the program, and events that arrive
// meanwhile come in through this hook before the first is printed.
void CALLBACK keepLiveChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                             DWORD) {
    wchar_t root[32] = {};
    GetClassNameW(GetAncestor(hwnd, GA_ROOT), root, 32);
    if (std::wstring_view(root) == L"PotetokoMain")
        liveChanges.push_back({hwnd, object, child});
}

// The live-region events kept so far, in the order they came, each with the name of the
// object it names as a reader reads it then.
void printLiveChanges(std::size_t &printed) {
    for (; printed < liveChanges.size(); ++printed) {
        const LiveChange change = liveChanges[printed];
        IAccessible *accessible = nullptr;
        VARIANT id{};
        if (FAILED(AccessibleObjectFromEvent(change.hwnd, static_cast<DWORD>(change.object),
                                             static_cast<DWORD>(change.child), &accessible, &id))) {
            std::printf("live ?\n");
            continue;
        }
        std::printf("live \"%s\"\n", nameOf(accessible, id).c_str());
        VariantClear(&id);
        accessible->Release();
    }
}

// Listens for the live-region events of the program's main window over a span of
// milliseconds, or until that window has come and gone; "listening" once the hook is in. It
// may start before the program, so as to hear what the window says as it opens.
int listenForLiveChanges(int span) {
    const HWINEVENTHOOK hook =
        SetWinEventHook(liveRegionChanged, liveRegionChanged, nullptr, keepLiveChange, 0, 0,
                        WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    if (!hook) {
        std::printf("no hook\n");
        return 1;
    }
    std::printf("listening\n");
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(span);
    bool seen = false;
    std::size_t printed = 0;
    while (GetTickCount64() < end) {
        const bool open = FindWindowW(L"PotetokoMain", nullptr) != nullptr;
        if (seen && !open)
            break;
        seen = seen || open;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        printLiveChanges(printed);
    }
    UnhookWinEvent(hook);
    return 0;
}

// One command, given as a program's arguments are: argv[0] is not read.
int answer(int argc, const char *const *argv) {
    if (argc == 2 && std::string_view(argv[1]) == "version") {
        // As the kernel reports it, whatever the probe's own manifest asks for.
        using GetVersion = LONG(WINAPI *)(OSVERSIONINFOW *);
        const auto get = reinterpret_cast<GetVersion>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (!get || get(&version) != 0)
            return 1;
        std::printf("windows %lu.%lu build %lu\n", version.dwMajorVersion, version.dwMinorVersion,
                    version.dwBuildNumber);
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "live") {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int result = listenForLiveChanges(std::atoi(argv[2]));
        CoUninitialize();
        return result;
    }
    const HWND window = FindWindowW(L"PotetokoMain", nullptr);
    if (!window) {
        std::printf("no main window\n");
        return 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "scheme") {
        const HWND hook = FindWindowExW(HWND_MESSAGE, nullptr, L"PotetokoTestHook", nullptr);
        DWORD_PTR taken = 0;
        if (!hook || !SendMessageTimeoutW(hook, WM_APP + 1, 0, 0, SMTO_ABORTIFHUNG, 10000, &taken))
            return 1;
        std::printf("scheme taken\n");
        return 0;
    }
    if (argc == 3 && std::string_view(argv[1]) == "statics") {
        const HWND of = std::string_view(argv[2]) == "dialog"
                            ? FindWindowW(L"PotetokoDialog", nullptr)
                            : window;
        if (!of)
            return 1;
        EnumChildWindows(of, printStatic, reinterpret_cast<LPARAM>(of));
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "labels") {
        EnumChildWindows(window, printLabel, 0);
        return 0;
    }
    if (argc == 2 &&
        (std::string_view(argv[1]) == "focus" || std::string_view(argv[1]) == "children")) {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const int result = printAccessible(window, std::string_view(argv[1]) == "children");
        CoUninitialize();
        return result;
    }
    if (argc == 3 && std::string_view(argv[1]) == "about")
        return openAndCloseAbout(window, std::atoi(argv[2]));
    if (argc >= 2 && std::string_view(argv[1]) == "resources")
        return printResources(window, argc == 3 ? std::atoi(argv[2]) : 0);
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
    // The whole window and the monitor's work area, in screen pixels: left, top, right, bottom.
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    std::printf("window %ld %ld %ld %ld\n", frame.left, frame.top, frame.right, frame.bottom);
    std::printf("work %ld %ld %ld %ld\n", monitor.rcWork.left, monitor.rcWork.top,
                monitor.rcWork.right, monitor.rcWork.bottom);
    // Menus belong to their process, so the entries' places are read off the screen; this is
    // the height of the bar above the client area.
    std::printf("menubar %d\n", GetSystemMetrics(SM_CYMENU));
    if (const HWND dialog = FindWindowW(L"PotetokoDialog", nullptr))
        printClient("dialog", dialog);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // Every line out as it is printed, whatever happens after it.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc != 2 || std::string_view(argv[1]) != "serve")
        return answer(argc, argv);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::vector<std::string> command{"window_probe"};
        for (std::string word; words >> word;)
            command.push_back(word);
        std::vector<const char *> args;
        for (const std::string &word : command)
            args.push_back(word.c_str());
        std::printf("end %d\n", answer(static_cast<int>(args.size()), args.data()));
    }
    return 0;
}
