#pragma once

#include "color.h"
#include "text.h"

#include <doctest.h>

#include <string>

// Captions and colours as a failing check prints them.
template<> struct doctest::StringMaker<std::u16string> {
    static doctest::String convert(const std::u16string &text) {
        return ('"' + ui::toUtf8(text) + '"').c_str();
    }
};

template<> struct doctest::StringMaker<ui::Rgb> {
    static doctest::String convert(ui::Rgb color) {
        return ("(" + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
                std::to_string(color.b) + ")")
            .c_str();
    }
};

template<> struct doctest::StringMaker<ui::Color> {
    static doctest::String convert(ui::Color color) {
        if (!color.isSystem())
            return StringMaker<ui::Rgb>::convert(color.fixed());
        static const char *const names[] = {"HighlightText", "ButtonFace", "ButtonText",
                                            "WindowText"};
        return names[static_cast<int>(color.system())];
    }
};
