#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace ui {

// Breaks a caption into the lines that fit the width in the DC's font: at line breaks in the
// text, between any two Japanese characters, and at spaces between Latin words, which a
// window's own wrapping does not do for Japanese everywhere.
std::vector<std::wstring_view> wrapLines(HDC dc, std::wstring_view text, int width);

} // namespace ui
