#pragma once

#include "desktop.h"

#include <QString>
#include <QStringList>

#include <functional>

// Answers every message box at once and remembers what the game asked of the desktop.
class RecordingDesktop final : public ui::Desktop {
public:
    void message(QWidget *, const QString &text) override {
        messages << text;
        if (whileOpen)
            whileOpen(text);
    }
    void beep() override { ++beeps; }
    void endProgram() override { ++endRequests; }

    QStringList messages;
    int beeps = 0;
    int endRequests = 0;
    // Runs while a box is "open", as the nested loop of a real one would run other events.
    std::function<void(const QString &)> whileOpen;
};
