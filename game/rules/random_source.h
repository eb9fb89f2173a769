#pragma once

#include <cstdint>
#include <random>

namespace rules {

// The game's one source of uniform numbers in [0, 1), single precision as the rules expect.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float nextUnit() = 0;
};

// Built from 24 bits of a fully specified engine, so every platform draws the same sequence
// for a seed and the result can never round up to 1.0.
class Mt19937Source final : public RandomSource {
public:
    explicit Mt19937Source(std::uint32_t seed)
        : m_engine(seed) {}
    float nextUnit() override;

private:
    std::mt19937 m_engine;
};

std::uint32_t clockSeed();

// A die roll, 1..6, and the step roll, 1..100, from one unit number each.
int dieFromUnit(float r);
int stepRollFromUnit(float r);
int rollDie(RandomSource &random);

} // namespace rules
