#pragma once

#include <windows.h>

#include <string_view>
#include <vector>

namespace ui::win32 {

// Breaks a caption into the lines that fit the width in the DC's font: at line breaks in the
// text, between any two Japanese characters, and at spaces between Latin words, which a
// window's own wrapping does not do for Japanese everywhere.
std::vector<std::wstring_view> wrapLines(HDC dc, std::wstring_view text, int width);

// A font of the DC's font's height, condensed so that every line of the caption fits the width,
// for a word wider than the box, which a stand-in face can make of a caption; nullptr when the
// DC's font fits already. The caller deletes it.
HFONT condensedFont(HDC dc, std::wstring_view text, int width);

} // namespace ui::win32
