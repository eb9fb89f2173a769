#pragma once

namespace Module1 {

// The player's balance: the one value the game keeps outside its window. Whole points, held in
// double precision because eight wins at odds 10 reach 3 000 000 000.
extern double Points;

} // namespace Module1
