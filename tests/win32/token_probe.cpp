// Prints which rights each running process of the given file name holds, and which process
// started it: "potetoko.exe pid 312 started-by 296 explorer.exe token limited", the starter's
// name "ended" once it has. Without a name it prints the probe's own: "self token full". The token
// is "full" for an elevated administrator, "limited" for the filtered token of one who is not
// elevated, "default" where there is no such pair.
#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *tokenKind(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return "unreadable";
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
    DWORD size = 0;
    const bool read = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size);
    CloseHandle(token);
    if (!read)
        return "unreadable";
    switch (type) {
    case TokenElevationTypeFull:
        return "full";
    case TokenElevationTypeLimited:
        return "limited";
    default:
        return "default";
    }
}

std::string utf8(const wchar_t *text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
    out.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
    return out;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc < 2) {
        std::printf("self token %s\n", tokenKind(GetCurrentProcess()));
        return 0;
    }
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 2;
    std::vector<PROCESSENTRY32W> processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (bool more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        processes.push_back(entry);
    CloseHandle(snapshot);

    int found = 0;
    for (const PROCESSENTRY32W &process : processes) {
        if (lstrcmpiW(process.szExeFile, argv[1]) != 0)
            continue;
        std::string parent = "ended";
        for (const PROCESSENTRY32W &other : processes)
            if (other.th32ProcessID == process.th32ParentProcessID)
                parent = utf8(other.szExeFile);
        const HANDLE handle =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.th32ProcessID);
        std::printf("%s pid %lu started-by %lu %s token %s\n", utf8(process.szExeFile).c_str(),
                    process.th32ProcessID, process.th32ParentProcessID, parent.c_str(),
                    handle ? tokenKind(handle) : "unreadable");
        if (handle)
            CloseHandle(handle);
        ++found;
    }
    return found > 0 ? 0 : 1;
}
