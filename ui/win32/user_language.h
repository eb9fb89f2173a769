#pragma once

#include <string>
#include <vector>

namespace ui::win32 {

// The user's language for programs, as Windows keeps it (GetUserDefaultUILanguage), as a
// locale name ("en-US", "ja-JP"), for chooseLanguage().
std::vector<std::string> userLanguages();

} // namespace ui::win32
