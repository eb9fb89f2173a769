#include "language.h"
#include "main_window.h"
#include "rules/random_source.h"
#include "system_desktop.h"
#include "user_language.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    ui::chooseLanguage(ui::win32::userLanguages());
    // The desktop outlives every window of the game.
    ui::win32::SystemDesktop desktop(instance);
    rules::Mt19937Source random(rules::clockSeed());
    MainWindow form(desktop, random);
    desktop.show(form);
    return desktop.run();
}
