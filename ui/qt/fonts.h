#pragma once

#include <QFont>

namespace ui {

// The window is laid out in 96-dpi pixels, so sizes are given as the em heights the point
// sizes have at 96 dpi: 12 pt is 16 px, 14.25 pt is 19 px, 15.75 pt is 21 px.
enum class FontSize { Default, Pt12, Pt1425, Pt1575 };

// The design face by its own name; installFontSubstitutes() maps it onto what is installed.
QFont designFont(FontSize size);

// Japanese proportional Gothic faces in order of preference, for systems without the design
// face. Call once before the first window is made.
void installFontSubstitutes();

} // namespace ui
