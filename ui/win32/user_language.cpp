#include "user_language.h"

#include "language.h"

#include <windows.h>

namespace ui::win32 {

namespace {

std::string ascii(const wchar_t *wide) {
    std::string out;
    for (const wchar_t *c = wide; *c; ++c)
        out += static_cast<char>(*c < 0x80 ? *c : L'?');
    return out;
}

} // namespace

std::vector<std::string> userLanguages() {
    std::vector<std::string> languages;
    // LANGUAGE first, as gettext's programs on Windows read it: a player's or a test's choice
    // for this program alone.
    wchar_t chosen[256] = {};
    const DWORD length = GetEnvironmentVariableW(L"LANGUAGE", chosen, 256);
    if (length > 0 && length < 256)
        languages = languageList(ascii(chosen));
    // LCIDToLocaleName is there from Vista on; locale names are ASCII.
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
        languages.push_back(ascii(name));
    return languages;
}

} // namespace ui::win32
