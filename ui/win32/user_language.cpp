#include "user_language.h"

#include <windows.h>

namespace ui::win32 {

std::vector<std::string> userLanguages() {
    // LCIDToLocaleName is there from Vista on; locale names are ASCII.
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(locale, name, LOCALE_NAME_MAX_LENGTH, 0) <= 0)
        return {};
    std::string ascii;
    for (const wchar_t *c = name; *c; ++c)
        ascii += static_cast<char>(*c);
    return {ascii};
}

} // namespace ui::win32
