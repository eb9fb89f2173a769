#pragma once

#include "random_source.h"

#include <array>

namespace rules {

constexpr int horseCount = 6;
constexpr int tipsterCount = 4;

enum class Mark { None, Favourite, Second };

// marks[t][k]: tipster t's mark on horse k, both counted from 0.
using MarkTable = std::array<std::array<Mark, horseCount>, tipsterCount>;

// Favourites for tipsters 1..4 first, then second picks, each re-rolled while it lands on the
// tipster's own favourite. The order fixes the sequence of draws.
MarkTable drawForecast(RandomSource &random);

// 10, less 2 for every favourite and 1 for every second pick the horse received.
int oddsFromMarks(const std::array<Mark, tipsterCount> &marksOnHorse);

} // namespace rules
