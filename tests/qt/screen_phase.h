#pragma once

#include "form_driver.h"
#include "main_window.h"
#include "qt_driver.h"

// Where a flow test drives a game: betting before and after a horse is chosen, the gate, the
// run, and the race settled with the next one waiting.
enum class Stage { Ready, HorseChosen, Gate, Running, Finished };

inline const char *stageName(Stage stage) {
    switch (stage) {
    case Stage::Ready:
        return "Ready";
    case Stage::HorseChosen:
        return "Horse chosen";
    case Stage::Gate:
        return "Gate";
    case Stage::Running:
        return "Running";
    case Stage::Finished:
        break;
    }
    return "Finished";
}

// Whether the game's state stands there.
inline bool standsAt(const rules::State &state, Stage stage) {
    switch (stage) {
    case Stage::Ready:
        return state.phase == rules::Phase::Betting && state.stake.horse == 0;
    case Stage::HorseChosen:
        return state.phase == rules::Phase::Betting && state.stake.horse != 0;
    case Stage::Gate:
        return state.phase == rules::Phase::AtTheGate;
    case Stage::Running:
        return state.phase == rules::Phase::Running;
    case Stage::Finished:
        break;
    }
    return state.phase == rules::Phase::Settling && state.settled;
}

// The flags as the screen shows them, the buttons' widgets and the timers' clocks, in the order
// and form of the model's enabledFlags().
inline QString screenFlags(const MainWindow &form) {
    QString flags;
    for (const ui::CommandButton *button :
         {form.horse(1).stakeButton, form.horse(2).stakeButton, form.horse(3).stakeButton,
          form.horse(4).stakeButton, form.horse(5).stakeButton, form.horse(6).stakeButton,
          form.startButton, form.nextRaceButton, form.redoButton})
        flags += viewOf(button)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    flags += QLatin1Char('/');
    for (const ui::Timer *timer : {form.gateTimer, form.runTimer, form.gallopTimer})
        flags += clockOf(timer)->isActive() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

// The game stands at the stage, and the screen shows the buttons and timers of its phase.
inline bool screenShows(const MainWindow &form, Stage stage) {
    return standsAt(form.state(), stage) &&
           screenFlags(form) == QString::fromStdString(enabledFlags(form));
}
