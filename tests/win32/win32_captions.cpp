// Every caption of the board and the version dialog in its box, measured with GDI in the design
// fonts as this machine resolves them (IPAPGothic under Wine), laid out as the Windows front end
// lays labels out: in each language the game speaks, no more squeezed than the design's
// Japanese caption of that box.
#include "about_dialog.h"
#include "fonts.h"
#include "language.h"
#include "main_window.h"
#include "recording_desktop.h"
#include "rules/random_source.h"
#include "text_layout.h"

#include <doctest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The widest line over the width, and the lines' height over the height; 1 or less fits.
struct Demand {
    double width = 0.0;
    double height = 0.0;
};

class Measurer {
public:
    Measurer()
        : m_dc(CreateCompatibleDC(nullptr)) {}
    ~Measurer() {
        for (auto &[size, font] : m_fonts)
            DeleteObject(font);
        DeleteDC(m_dc);
    }
    Measurer(const Measurer &) = delete;
    Measurer &operator=(const Measurer &) = delete;

    Demand label(const ui::Label &label) {
        select(label.font());
        const std::wstring text(label.caption().begin(), label.caption().end());
        const ui::TwipsRect place = label.place();
        const int edge = label.isBordered() ? 4 : 0;
        const int width = place.width / ui::twipsPerPixel - edge;
        const int height = place.height / ui::twipsPerPixel - edge;
        const std::vector<std::wstring_view> lines = ui::win32::wrapLines(m_dc, text, width);
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        const double used = label.fittedLines() > 0
                                ? double(lines.size()) / label.fittedLines() * height
                                : double(lines.size()) * metrics.tmHeight;
        return {double(widest(lines)) / width, used / height};
    }

    // A push button draws its caption on one line, inside its edges and the focus rectangle.
    Demand button(const ui::CommandButton &button) {
        select(button.font());
        const std::wstring text(button.caption().begin(), button.caption().end());
        TEXTMETRICW metrics{};
        GetTextMetricsW(m_dc, &metrics);
        const ui::TwipsRect place = button.place();
        return {double(widest({text})) / (place.width / ui::twipsPerPixel - 8),
                double(metrics.tmHeight) / (place.height / ui::twipsPerPixel - 8)};
    }

private:
    void select(ui::FontSize size) {
        HFONT &font = m_fonts[size];
        if (!font)
            font = ui::win32::createDesignFont(size, 96);
        SelectObject(m_dc, font);
    }
    int widest(const std::vector<std::wstring_view> &lines) const {
        int most = 0;
        for (std::wstring_view line : lines) {
            SIZE size{};
            GetTextExtentPoint32W(m_dc, line.data(), static_cast<int>(line.size()), &size);
            most = std::max(most, static_cast<int>(size.cx));
        }
        return most;
    }

    HDC m_dc;
    std::map<ui::FontSize, HFONT> m_fonts;
};

void measure(const ui::Window &window, Measurer &measurer, std::map<std::string, Demand> &out) {
    for (const ui::Control *control : window.controls()) {
        if (control->kind() == ui::Control::Kind::Label) {
            const auto &label = static_cast<const ui::Label &>(*control);
            if (!label.caption().empty())
                out[control->name()] = measurer.label(label);
        } else if (control->kind() == ui::Control::Kind::CommandButton) {
            out[control->name()] =
                measurer.button(static_cast<const ui::CommandButton &>(*control));
        }
    }
}

std::map<std::string, Demand> measureIn(const std::string &language) {
    ui::chooseLanguage({language});
    Measurer measurer;
    std::map<std::string, Demand> demands;
    RecordingDesktop desktop;
    rules::Mt19937Source random(1);
    MainWindow form(desktop, random);
    desktop.show(form);
    measure(form, measurer, demands);
    form.versionMenu->click();
    if (form.about())
        measure(*form.about(), measurer, demands);
    ui::chooseLanguage({});
    return demands;
}

} // namespace

TEST_CASE("everyCaptionFitsItsBoxAsTheDesignsDoes") {
    const std::map<std::string, Demand> design = measureIn(ui::designLanguage);
    REQUIRE(design.size() > 40);
    for (const std::string &language : ui::availableLanguages()) {
        if (language == ui::designLanguage)
            continue;
        CAPTURE(language);
        const std::map<std::string, Demand> translated = measureIn(language);
        CHECK(translated.size() == design.size());
        for (const auto &[name, demand] : translated) {
            CAPTURE(name);
            const Demand allowed = design.at(name);
            std::printf("%s %-15s width %.2f (design %.2f)  height %.2f (design %.2f)\n",
                        language.c_str(), name.c_str(), demand.width, allowed.width, demand.height,
                        allowed.height);
            CHECK(demand.width <= std::max(1.0, allowed.width));
            CHECK(demand.height <= std::max(1.0, allowed.height));
        }
    }
}
