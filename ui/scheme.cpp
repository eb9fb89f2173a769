#include "scheme.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb color) {
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

} // namespace

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SystemColor pairedText(SystemColor background) {
    return background == SystemColor::ButtonFace ? SystemColor::ButtonText
                                                 : SystemColor::WindowText;
}

Rgb readableText(Color text, Rgb textNow, Color ground, Rgb groundNow, Rgb pairedNow) {
    if (text.isSystem() && (!ground.isSystem() || text.system() != pairedText(ground.system()))) {
        const Rgb standard = standardColor(text.system());
        if (contrastRatio(standard, groundNow) > contrastRatio(textNow, groundNow))
            return standard;
    } else if (!text.isSystem() && ground.isSystem()) {
        if (contrastRatio(pairedNow, groundNow) > contrastRatio(textNow, groundNow))
            return pairedNow;
    }
    return textNow;
}

} // namespace ui
