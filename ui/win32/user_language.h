#pragma once

#include <string>
#include <vector>

namespace ui::win32 {

// The player's languages for chooseLanguage(): LANGUAGE's list where it is set, then the
// user's language for programs, as Windows keeps it (GetUserDefaultUILanguage), as a locale
// name ("en-US", "ja-JP").
std::vector<std::string> userLanguages();

} // namespace ui::win32
