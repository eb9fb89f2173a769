#pragma once

#include "desktop.h"
#include "window.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The null front end: shows nothing and remembers what the game asked of the desktop. Flow
// tests drive the model through it with clicks, ticks and the answers to its message boxes.
class RecordingDesktop final : public ui::Desktop {
public:
    ui::Rgb systemColor(ui::SystemColor color) const override {
        return scheme[static_cast<std::size_t>(color)];
    }
    void message(ui::Window &owner, const ui::Text &text, std::function<void()> answered) override {
        messages.push_back(text);
        boxesAtOnce += boxOpen();
        m_owner = &owner;
        m_answer = std::move(answered);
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
        if (m_owner == &window)
            m_answer = nullptr;
        window.closed();
    }

    bool boxOpen() const { return static_cast<bool>(m_answer); }
    // The player presses OK on the box that is open; false when none is.
    bool answer() {
        if (!m_answer)
            return false;
        const std::function<void()> answered = std::move(m_answer);
        m_answer = nullptr;
        answered();
        return true;
    }
    // OK on each box as it comes, until none is open.
    void answerAll() {
        while (answer()) {
        }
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
    // A box asked for while another was still open: the game never does that.
    int boxesAtOnce = 0;

private:
    static void press(ui::CommandButton *button) {
        if (button)
            button->click();
    }

    ui::Window *m_owner = nullptr;
    std::function<void()> m_answer;
};
