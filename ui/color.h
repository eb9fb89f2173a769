#pragma once

#include <cstdint>

namespace ui {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// Fixed colours of the design.
constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb turfGreen{0, 128, 0};
constexpr Rgb slotGrey{192, 192, 192};

// The desktop's colour scheme, which the front end reads from the system it runs on.
enum class SystemColor { HighlightText, ButtonFace, ButtonText, WindowText };

// The standard scheme's values, for a desktop without a scheme of its own.
constexpr Rgb standardColor(SystemColor color) {
    switch (color) {
    case SystemColor::HighlightText:
        return white;
    case SystemColor::ButtonFace:
        return slotGrey;
    case SystemColor::ButtonText:
    case SystemColor::WindowText:
        break;
    }
    return black;
}

} // namespace ui
