#pragma once

#include "controls.h"

#include <QFont>

namespace ui::qt {

// The design face by its own name; installFontSubstitutes() maps it onto what is installed.
// The window is laid out in 96-dpi pixels, so the sizes are the em heights the point sizes have
// at 96 dpi: 12 pt is 16 px, 14.25 pt is 19 px, 15.75 pt is 21 px.
QFont designFont(ui::FontSize size);

// Japanese proportional Gothic faces in order of preference, for systems without the design
// face. Call once before the first window is made.
void installFontSubstitutes();

} // namespace ui::qt
