#pragma once

#include <string>
#include <string_view>

namespace ui {

// Captions are UTF-16, as the desktops store them.
using Text = std::u16string;

// ASCII text, such as a number, as a caption.
Text fromAscii(std::string_view ascii);

// UTF-8, for messages and logs.
std::string toUtf8(std::u16string_view text);

} // namespace ui
