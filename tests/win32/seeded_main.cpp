// potetoko.exe with its random generator seeded from the command line instead of the clock, so
// a test sees the same forecast and the same race on every run and can compare whole screens.
#include "form1.h"
#include "rules/random_source.h"
#include "system_desktop.h"

#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    ui::SystemDesktop desktop(instance);
    rules::Mt19937Source random(static_cast<std::uint32_t>(std::wcstoul(commandLine, nullptr, 10)));
    Form1 form(desktop, random);
    desktop.show(form);
    return desktop.run();
}
