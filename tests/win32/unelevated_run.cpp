// Runs a command line as a signed-in administrator's programs run on a Windows that asks before
// elevating: with the filtered token linked to the caller's elevated one. Wine starts programs
// elevated; this gives the tests the everyday case. Exits with the command's exit code.
// Usage: unelevated_run.exe program.exe [arguments...]
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t **) {
    if (argc < 2) {
        std::fputs("usage: unelevated_run.exe program.exe [arguments...]\n", stderr);
        return 2;
    }
    HANDLE token = nullptr;
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ||
        !GetTokenInformation(token, TokenLinkedToken, &linked, sizeof linked, &size)) {
        std::fprintf(stderr, "unelevated_run: no linked token (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(token);

    // The command line after this program's own name, quoted or not.
    wchar_t *command = GetCommandLineW();
    const bool quoted = *command == L'"';
    command = quoted ? std::wcschr(command + 1, L'"') + 1 : command + std::wcscspn(command, L" \t");
    command += std::wcsspn(command, L" \t");

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessAsUserW(linked.LinkedToken, nullptr, command, nullptr, nullptr, FALSE, 0,
                              nullptr, nullptr, &startup, &started)) {
        std::fprintf(stderr, "unelevated_run: could not start it (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(linked.LinkedToken);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    return static_cast<int>(code);
}
