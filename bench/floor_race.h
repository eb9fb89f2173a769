#pragma once

// The race both floor programs run, with the game's places, steps and timers and nothing of the
// game: no odds, no board, no stakes. Places are in client pixels at 96 DPI (twips / 15).

#include <array>
#include <cmath>
#include <cstdint>
#include <random>

namespace floor_race {

constexpr int twipsPerPixel = 15;
constexpr int clientWidth = 8115 / twipsPerPixel;
constexpr int clientHeight = 8460 / twipsPerPixel;
constexpr int runners = 6;
constexpr int frameWidth = 58;
constexpr int frameHeight = 41;

constexpr int gateMs = 1500;
constexpr int tickMs = 10;
constexpr int gallopMs = 200;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    constexpr bool contains(int px, int py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    constexpr int right() const { return x + width; }
    constexpr int bottom() const { return y + height; }
};

constexpr Rect twips(int x, int y, int width, int height) {
    return {x / twipsPerPixel, y / twipsPerPixel, width / twipsPerPixel, height / twipsPerPixel};
}

// Where the game has its start button, so one click starts either program.
constexpr Rect startButton = twips(3720, 1560, 2415, 495);

struct Rgb {
    std::uint8_t r, g, b;
};
constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb turfGreen{0, 128, 0};

// The still picture: the turf with its sunken edge, the gate line, the gate doors between the
// lanes (turf green until the gate opens) and the lane tags in the horses' colours.
constexpr Rect turf = twips(360, 2760, 7815, 5175);
constexpr Rect gateLine{1440 / twipsPerPixel, 2760 / twipsPerPixel, 1,
                        (7920 - 2760) / twipsPerPixel};
constexpr std::array<int, 5> doorRows{3600, 4440, 5280, 6120, 6960};
constexpr Rect door(int i) {
    return {1440 / twipsPerPixel, doorRows[i] / twipsPerPixel, (2160 - 1440) / twipsPerPixel, 1};
}
constexpr Rect laneTag(int k) {
    return twips(0, 3000 + 840 * k, 375, 375);
}
constexpr std::array<Rgb, runners> bracketColors{
    white, black, Rgb{255, 0, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}, Rgb{0, 255, 0}};

constexpr int startTwips = 480;
constexpr int finishTwips = 7200;

class Race {
public:
    // A runner that moved: where it stood and where it stands now.
    struct Move {
        Rect before, after;
    };

    explicit Race(std::uint32_t seed)
        : m_random(seed) {
        m_left.fill(startTwips);
    }

    Rect runner(int k) const {
        return {static_cast<int>(std::lround(m_left[k] / double(twipsPerPixel))),
                (2880 + 840 * k) / twipsPerPixel, frameWidth, frameHeight};
    }

    bool gateOpen() const { return m_gateOpen; }
    bool allHome() const { return m_home == runners; }
    // 0 shows frame A, 1 frame B.
    int frame() const { return m_frame; }

    // Every runner makes its start dash: 120, 360 or 600 twips on a die of 1, 2..5 or 6.
    std::array<Move, runners> openGate() {
        m_gateOpen = true;
        std::array<Move, runners> moves;
        for (int k = 0; k < runners; ++k) {
            const int die = m_die(m_random);
            moves[k] = step(k, die == 1 ? 120 : die == 6 ? 600 : 360);
        }
        return moves;
    }

    // One random runner steps on by 1..100 twips and the bonus of a middling odds of 8, as in
    // the game; finished runners go on out of sight.
    Move tick() { return step(m_die(m_random) - 1, m_step(m_random) + 40 / 8); }

    void gallop() { m_frame ^= 1; }

private:
    Move step(int k, int twips) {
        Move move{runner(k), {}};
        m_left[k] += twips;
        move.after = runner(k);
        if (!m_finished[k] && m_left[k] > finishTwips) {
            m_finished[k] = true;
            ++m_home;
        }
        return move;
    }

    std::mt19937 m_random;
    std::uniform_int_distribution<int> m_die{1, 6};
    std::uniform_int_distribution<int> m_step{1, 100};
    std::array<int, runners> m_left{};
    std::array<bool, runners> m_finished{};
    int m_home = 0;
    int m_frame = 0;
    bool m_gateOpen = false;
};

} // namespace floor_race
