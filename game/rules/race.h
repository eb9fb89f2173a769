#pragma once

namespace rules {

// A game: the balance it starts with and the number of races it lasts.
constexpr double startingPoints = 30;
constexpr int raceCount = 8;

constexpr float startLeft = 480.0f;
constexpr float finishLeft = 7200.0f;

// How far a horse jumps out of the gate, in twips, for a die roll 1..6.
int startDash(int die);

// One running step in twips: a roll of 1..100 plus a bonus of 40 / odds, fractional.
double stepLength(int stepRoll, double odds);

// A runner's left edge is single precision: the sum is rounded back to float.
float advance(float left, double step);

// Strictly beyond the finish line.
bool hasFinished(float left);

// The balance after a won race: the stake comes back times the winner's odds.
double payout(double balance, double odds, double stake);

} // namespace rules
