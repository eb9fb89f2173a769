#pragma once

#include "text.h"

namespace ui {

// The title of the main window and of every message box.
inline const Text applicationTitle = u"ぽてとこ";

} // namespace ui
