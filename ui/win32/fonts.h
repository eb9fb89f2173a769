#pragma once

#include "controls.h"

#include <windows.h>

namespace ui::win32 {

// The design's fonts at the given DPI: "ＭＳ Ｐゴシック" at 12, 14.25 and 15.75 pt, and the
// window default font. Where a face is missing, an installed Japanese Gothic stands in.
HFONT createDesignFont(FontSize size, int dpi);

} // namespace ui::win32
