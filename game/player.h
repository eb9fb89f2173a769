#pragma once

namespace player {

// The player's balance: the one value the game keeps outside its window. Whole points, held in
// double precision because eight wins at odds 10 reach 3 000 000 000.
extern double points;

} // namespace player
