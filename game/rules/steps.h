#pragma once

#include "random_source.h"
#include "state.h"

#include <vector>

namespace rules {

// What the player must be told, one box each, in this order.
enum class Message { AllHome, Win, Miss, AllOver, FinalScore, Goodbye };

// What a step changed of the state, so that only that is drawn again.
struct Changes {
    bool balance = false;
    bool stake = false;
    // The marks and the odds.
    bool forecast = false;
    // And with it which buttons and timers are on.
    bool phase = false;
    bool gate = false;
    // Every runner, or only the one that moved, 1..6.
    bool runners = false;
    int moved = 0;
    // The whole finishing board, or only the place just filled, 1..6.
    bool board = false;
    int placed = 0;
    bool race = false;
};

struct Outcome {
    Changes changed;
    bool beep = false;
    std::vector<Message> told;
};

// The rules, one step for each thing the player or a timer does. A step that does not apply
// where the game stands changes nothing. The random draws come in the order of the rules, so a
// seed gives the same game.

// The balance, then the first forecast.
State newGame(RandomSource &random);
// One point on horse k, which locks the other horses; a beep when no point is left.
Outcome stake(State &state, int k);
// The stake back to the balance, and every horse open again.
Outcome redo(State &state);
Outcome start(State &state);
// Every horse dashes out of the gate, horse 1 first.
Outcome openGate(State &state, RandomSource &random);
// One horse drawn moves a step; past the finish it takes the next place. The step that brings
// the sixth home tells the result.
Outcome run(State &state, RandomSource &random);
// Once the result has been told: a won stake is paid at its odds; after the last race the
// final score is told and the game is over.
Outcome settle(State &state);
// The gate closed, a new forecast, no stakes, an empty board, the runners at the start.
Outcome nextRace(State &state, RandomSource &random);

} // namespace rules
