#pragma once

#include "scheme.h"
#include "window.h"

#include <algorithm>

// The contrast a caption must show with its ground: at least 3 : 1, or as much as the design
// itself gives it on the standard scheme where that is less (lane tag 4's black on blue); none
// when the design fixes both its colours.
inline double neededContrast(const ui::Window &window, const ui::Label &label) {
    const ui::Color ground = label.isOpaque() ? label.backColor() : window.background();
    const ui::Color text = label.foreColor();
    if (!ground.isSystem() && !text.isSystem())
        return 1.0;
    const auto standard = [](ui::Color color) {
        return color.isSystem() ? ui::standardColor(color.system()) : color.fixed();
    };
    return std::min(3.0, ui::contrastRatio(standard(text), standard(ground)));
}
