#pragma once

class QString;
class QWidget;

namespace ui {

// What the game asks of the desktop beyond its own windows. Tests pass a recorder.
class Desktop {
public:
    virtual ~Desktop() = default;
    // A modal box with the text, one OK button and no icon, titled with the application title;
    // returns once the player has pressed OK.
    virtual void message(QWidget *owner, const QString &text) = 0;
    virtual void beep() = 0;
    // Ends the program as soon as the running handler returns.
    virtual void endProgram() = 0;
};

class SystemDesktop final : public Desktop {
public:
    void message(QWidget *owner, const QString &text) override;
    void beep() override;
    void endProgram() override;
};

} // namespace ui
