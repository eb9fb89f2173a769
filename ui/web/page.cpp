#include "page.h"

#include <cstdio>

namespace ui::web {

std::string cssOf(Rgb color) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", color.r, color.g, color.b);
    return hex;
}

std::string cssOf(Color color) {
    if (!color.isSystem())
        return cssOf(color.fixed());
    switch (color.system()) {
    case SystemColor::HighlightText:
        return "HighlightText";
    case SystemColor::ButtonFace:
        return "ButtonFace";
    case SystemColor::ButtonText:
        return "ButtonText";
    case SystemColor::WindowText:
        break;
    }
    // CSS calls the window's text colour CanvasText.
    return "CanvasText";
}

} // namespace ui::web
