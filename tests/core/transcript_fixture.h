#pragma once

#include <cstdint>
#include <span>

// transcript/games.txt, built into the test so that it runs wherever the test does: under
// Wine and under node as well.
extern const std::span<const std::uint8_t> transcriptFixture;
