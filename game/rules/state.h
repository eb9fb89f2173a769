#pragma once

#include "forecast.h"
#include "race.h"

#include <array>

namespace rules {

// Where a race stands. Betting: stakes are placed and taken back. AtTheGate: the race is started
// and the gate about to open. Running: the horses run. Settling: the sixth horse is home; the
// result is told and paid, then the next race waits for the player. Over: the last race is
// settled and the game has ended.
enum class Phase { Betting, AtTheGate, Running, Settling, Over };

// The horse backed in this race, 1..6, or 0 while no stake button has been clicked. A click
// refused for want of points chooses the horse with nothing on it.
struct Stake {
    int horse = 0;
    double amount = 0;

    friend bool operator==(const Stake &, const Stake &) = default;
};

// The whole game: everything the rules need, and everything the window shows of it.
struct State {
    // Whole points, in double precision: eight wins at odds 10 reach 3 000 000 000.
    double balance = startingPoints;
    int race = 1;
    Phase phase = Phase::Betting;
    // In Settling: the result has been told and paid, so the next race may begin.
    bool settled = false;
    MarkTable marks{};
    // Horse k's odds at odds[k - 1], from the marks: 2..10, adding up to 48.
    std::array<int, horseCount> odds{};
    Stake stake;
    // Runner k's left edge in twips at runners[k - 1].
    std::array<float, horseCount> runners{startLeft, startLeft, startLeft,
                                          startLeft, startLeft, startLeft};
    // The horses home so far, first place first.
    std::array<int, horseCount> order{};
    int finished = 0;

    bool placed(int k) const;
    // The horse in first place, once one is home; else 0.
    int winner() const { return finished > 0 ? order[0] : 0; }
    bool lastRace() const { return race == raceCount; }

    friend bool operator==(const State &, const State &) = default;
};

} // namespace rules
