#pragma once

#include "desktop.h"
#include "window.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The null front end: shows nothing, answers every message box at once and remembers what the
// game asked of the desktop. Flow tests drive the model through it with clicks and ticks.
class RecordingDesktop final : public ui::Desktop {
public:
    ui::Rgb systemColor(ui::SystemColor color) const override {
        return scheme[static_cast<std::size_t>(color)];
    }
    void message(ui::Window &, const ui::Text &text) override {
        messages.push_back(text);
        if (whileOpen)
            whileOpen(text);
    }
    void beep() override { ++beeps; }
    void endProgram() override { ++endRequests; }
    void show(ui::Window &window) override {
        if (!window.isOpen()) {
            window.opened();
            ++windowsMade;
        }
        shown.push_back(window.name());
    }
    void close(ui::Window &window) override {
        if (window.isOpen())
            closed.push_back(window.name());
        window.closed();
    }

    // Enter and Esc in a window press its default and its cancel button, wherever the focus is.
    static void pressEnter(ui::Window &window) { press(window.defaultButton()); }
    static void pressEscape(ui::Window &window) { press(window.cancelButton()); }

    // The colour scheme it reports, by ui::SystemColor: the standard one unless a test sets
    // another.
    std::array<ui::Rgb, 4> scheme{ui::standardColor(ui::SystemColor::HighlightText),
                                  ui::standardColor(ui::SystemColor::ButtonFace),
                                  ui::standardColor(ui::SystemColor::ButtonText),
                                  ui::standardColor(ui::SystemColor::WindowText)};
    std::vector<ui::Text> messages;
    int beeps = 0;
    int endRequests = 0;
    // Windows put on the screen afresh, and every show() by window name.
    int windowsMade = 0;
    std::vector<std::string> shown;
    // Windows that close() took off the screen, by name.
    std::vector<std::string> closed;
    // Runs while a box is "open", as the nested loop of a real one would run other events.
    std::function<void(const ui::Text &)> whileOpen;

private:
    static void press(ui::CommandButton *button) {
        if (button)
            button->click();
    }
};
