#include "random_source.h"

#include <chrono>

namespace rules {

float Mt19937Source::nextUnit() {
    constexpr float unit = 1.0f / 16777216.0f;
    return static_cast<float>(m_engine() >> 8) * unit;
}

std::uint32_t clockSeed() {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

// In double the product of a 24-bit r below 1 is exact, so the roll never reaches 7 (or 101).
int dieFromUnit(float r) {
    return static_cast<int>(6.0 * static_cast<double>(r) + 1.0);
}

int stepRollFromUnit(float r) {
    return static_cast<int>(100.0 * static_cast<double>(r) + 1.0);
}

int rollDie(RandomSource &random) {
    return dieFromUnit(random.nextUnit());
}

} // namespace rules
