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
// UTF-16 from UTF-8, such as a catalogue's text; a malformed byte stands as U+FFFD.
Text fromUtf8(std::string_view utf8);

} // namespace ui
