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

// A colour as the design gives it: fixed, or a reference to the desktop's scheme, which is
// resolved only when it is drawn, so a scheme changed while the program runs shows at once.
class Color {
public:
    constexpr Color(Rgb fixed)
        : m_fixed(fixed) {}
    constexpr Color(SystemColor system)
        : m_system(system)
        , m_isSystem(true) {}

    constexpr bool isSystem() const { return m_isSystem; }
    // Meaningful only for the kind the colour is.
    constexpr SystemColor system() const { return m_system; }
    constexpr Rgb fixed() const { return m_fixed; }

    friend constexpr bool operator==(Color a, Color b) {
        return a.m_isSystem == b.m_isSystem &&
               (a.m_isSystem ? a.m_system == b.m_system : a.m_fixed == b.m_fixed);
    }

private:
    Rgb m_fixed{};
    SystemColor m_system = SystemColor::WindowText;
    bool m_isSystem = false;
};

} // namespace ui
