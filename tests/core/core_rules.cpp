#include "rules/forecast.h"
#include "rules/number_text.h"
#include "rules/race.h"
#include "rules/random_source.h"
#include "rules/steps.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using rules::Mark;

namespace {

// Hands out the numbers it was given, in order.
class ScriptedSource final : public rules::RandomSource {
public:
    explicit ScriptedSource(std::vector<float> values)
        : m_values(std::move(values)) {}
    float nextUnit() override { return m_values.at(m_next++); }
    std::size_t used() const { return m_next; }

private:
    std::vector<float> m_values;
    std::size_t m_next = 0;
};

} // namespace

TEST_CASE("oddsFromMarks") {
    const Mark n = Mark::None, f = Mark::Favourite, s = Mark::Second;
    struct Row {
        const char *name;
        std::array<Mark, 4> marks;
        int odds;
    };
    const Row rows[] = {
        {"untipped", {n, n, n, n}, 10},
        {"all four favourites", {f, f, f, f}, 2},
        {"one favourite, another tipster's second", {f, n, s, n}, 7},
        {"all four second picks", {s, s, s, s}, 6},
        {"one second pick", {n, n, n, s}, 9},
        {"two favourites", {n, f, f, n}, 6},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.name));
        CHECK(rules::oddsFromMarks(row.marks) == row.odds);
    }
}

TEST_CASE("forecastKeepsOneMarkOfEachKindPerTipster") {
    bool sawSharedFavourite = false;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
        CAPTURE(seed);
        rules::Mt19937Source random(seed);
        const rules::MarkTable table = rules::drawForecast(random);
        for (const auto &tipster : table) {
            REQUIRE(std::count(tipster.begin(), tipster.end(), Mark::Favourite) == 1);
            REQUIRE(std::count(tipster.begin(), tipster.end(), Mark::Second) == 1);
        }
        int sum = 0;
        for (int k = 0; k < rules::horseCount; ++k) {
            const int odds =
                rules::oddsFromMarks({table[0][k], table[1][k], table[2][k], table[3][k]});
            REQUIRE((odds >= 2 && odds <= 10));
            sum += odds;
        }
        REQUIRE(sum == 48);
        const auto favouriteOf = [&](int t) {
            return std::find(table[t].begin(), table[t].end(), Mark::Favourite) - table[t].begin();
        };
        sawSharedFavourite = sawSharedFavourite || favouriteOf(0) == favouriteOf(1);
    }
    // Tipsters draw independently, so two of them often favour the same horse.
    CHECK(sawSharedFavourite);
}

TEST_CASE("forecastDrawsFavouritesFirstAndRerollsASecondPickOnThem") {
    // Dice: favourites 1, 1, 1, 1; tipster 1's second pick lands on 1 twice before 2; then 6, 5,
    // and tipster 4 lands on 1 once before 3.
    const float one = 0.0f, two = 0.2f, three = 0.4f, five = 0.7f, six = 0.9f;
    ScriptedSource random({one, one, one, one, one, one, two, six, five, one, three});
    const rules::MarkTable table = rules::drawForecast(random);
    CHECK(random.used() == std::size_t(11));
    for (const auto &tipster : table)
        CHECK(tipster[0] == Mark::Favourite);
    CHECK(table[0][1] == Mark::Second);
    CHECK(table[1][5] == Mark::Second);
    CHECK(table[2][4] == Mark::Second);
    CHECK(table[3][2] == Mark::Second);
    CHECK(rules::oddsFromMarks({table[0][0], table[1][0], table[2][0], table[3][0]}) == 2);
}

TEST_CASE("rollsStayInRangeAtTheEndsOfTheUnitInterval") {
    struct Row {
        const char *name;
        float r;
        int die;
        int step;
    };
    const Row rows[] = {
        {"zero", 0.0f, 1, 1},
        {"largest float below one", std::nextafter(1.0f, 0.0f), 6, 100},
        {"just below a sixth", std::nextafter(1.0f / 6.0f, 0.0f), 1, 17},
        {"half", 0.5f, 4, 51},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.name));
        CHECK(rules::dieFromUnit(row.r) == row.die);
        CHECK(rules::stepRollFromUnit(row.r) == row.step);
    }
}

TEST_CASE("seededSourceRepeatsAndStaysBelowOne") {
    rules::Mt19937Source a(42), b(42), c(43);
    bool differs = false;
    std::array<int, 7> faces{};
    for (int i = 0; i < 60000; ++i) {
        const float r = a.nextUnit();
        REQUIRE(r == b.nextUnit());
        differs = differs || r != c.nextUnit();
        REQUIRE((r >= 0.0f && r < 1.0f));
        ++faces[rules::dieFromUnit(r)];
    }
    CHECK(differs);
    CHECK(faces[0] == 0);
    for (int face = 1; face <= 6; ++face) {
        CAPTURE(faces[face]);
        CHECK(std::abs(faces[face] - 10000) < 500);
    }
}

TEST_CASE("startDashByDie") {
    const int expected[] = {120, 360, 360, 360, 360, 600};
    for (int die = 1; die <= 6; ++die) {
        CAPTURE(die);
        CHECK(rules::startDash(die) == expected[die - 1]);
    }
}

TEST_CASE("stepLengthAddsAFractionalOddsBonus") {
    struct Row {
        const char *name;
        int roll;
        double odds;
        double step;
    };
    const Row rows[] = {
        {"smallest", 1, 10.0, 5.0},
        {"largest", 100, 2.0, 120.0},
        {"fractional bonus", 1, 3.0, 1.0 + 40.0 / 3.0},
        {"odds 7", 50, 7.0, 50.0 + 40.0 / 7.0},
    };
    for (const Row &row : rows) {
        INFO(std::string(row.name));
        CHECK(rules::stepLength(row.roll, row.odds) == doctest::Approx(row.step).epsilon(1e-12));
    }
}

TEST_CASE("runnerPositionIsSinglePrecision") {
    const float left = rules::advance(480.0f, 1.0 + 40.0 / 3.0);
    CHECK(left == static_cast<float>(480.0 + 1.0 + 40.0 / 3.0));
    CHECK(static_cast<double>(left) != 480.0 + 1.0 + 40.0 / 3.0);
}

TEST_CASE("finishIsStrictlyBeyondTheLine") {
    CHECK(!rules::hasFinished(7200.0f));
    CHECK(!rules::hasFinished(7199.5f));
    CHECK(rules::hasFinished(std::nextafter(7200.0f, 8000.0f)));
}

TEST_CASE("payoutIncludesTheStake") {
    CHECK(rules::payout(25, 6, 5) == 55.0);
    CHECK(rules::payout(25, 6, 0) == 25.0);
    // The whole balance at odds 10 in each of eight races.
    CHECK(rules::payout(0, 10, 3e8) == 3e9);
}

TEST_CASE("numberTextShowsEveryDigit") {
    struct Row {
        double value;
        const char *text;
    };
    const Row rows[] = {{0.0, "0"}, {30.0, "30"}, {55.0, "55"}, {3e9, "3000000000"}};
    for (const Row &row : rows) {
        CAPTURE(row.text);
        CHECK(rules::numberText(row.value) == std::string(row.text));
    }
}

namespace {

// A game brought to each phase through the steps themselves.
rules::State inPhase(rules::Phase phase, rules::RandomSource &random) {
    rules::State state = rules::newGame(random);
    rules::stake(state, 4);
    if (phase == rules::Phase::Betting)
        return state;
    rules::start(state);
    if (phase == rules::Phase::AtTheGate)
        return state;
    rules::openGate(state, random);
    if (phase == rules::Phase::Running)
        return state;
    while (state.phase == rules::Phase::Running)
        rules::run(state, random);
    if (phase == rules::Phase::Settling)
        return state;
    state.race = rules::raceCount;
    state.settled = false;
    state.phase = rules::Phase::Settling;
    rules::settle(state);
    return state;
}

} // namespace

// Each step applies only where its button or timer is on; anywhere else it changes nothing,
// draws nothing and tells nothing.
TEST_CASE("stepsApplyOnlyInTheirPhase") {
    using rules::Phase;
    using Step = rules::Outcome (*)(rules::State &, rules::RandomSource &);
    struct Row {
        const char *name;
        Step step;
        // None for a step that the states below never allow: horse 4 is backed, and the
        // result of the race in Settling has not been told yet.
        std::optional<Phase> appliesIn;
    };
    const Row rows[] = {
        {"stake on another horse",
         [](rules::State &s, rules::RandomSource &) { return rules::stake(s, 2); }, std::nullopt},
        {"redo", [](rules::State &s, rules::RandomSource &) { return rules::redo(s); },
         Phase::Betting},
        {"start", [](rules::State &s, rules::RandomSource &) { return rules::start(s); },
         Phase::Betting},
        {"open the gate", rules::openGate, Phase::AtTheGate},
        {"run", rules::run, Phase::Running},
        {"settle", [](rules::State &s, rules::RandomSource &) { return rules::settle(s); },
         Phase::Settling},
        {"next race", rules::nextRace, std::nullopt},
    };
    for (const Row &row : rows) {
        for (const Phase phase :
             {Phase::Betting, Phase::AtTheGate, Phase::Running, Phase::Settling, Phase::Over}) {
            if (phase == row.appliesIn)
                continue;
            CAPTURE(row.name);
            CAPTURE(static_cast<int>(phase));
            rules::Mt19937Source random(17);
            rules::State state = inPhase(phase, random);
            const rules::State before = state;
            const rules::Outcome outcome = row.step(state, random);
            CHECK(state == before);
            CHECK(!outcome.beep);
            CHECK(outcome.told.empty());
            CHECK(!outcome.changed.phase);
        }
    }
}

// The sixth horse home tells the result; the stake is paid only once that has been told, and
// only once; the next race waits until then.
TEST_CASE("aWonRaceIsPaidOnceAfterItsResultIsTold") {
    rules::Mt19937Source random(4);
    rules::State state = rules::newGame(random);
    rules::start(state);
    rules::openGate(state, random);
    while (state.finished == 0)
        rules::run(state, random);
    const int winner = state.order[0];
    // The same race again, this time with five points on the horse that wins it.
    rules::Mt19937Source replay(4);
    state = rules::newGame(replay);
    for (int i = 0; i < 5; ++i)
        rules::stake(state, winner);
    rules::start(state);
    rules::openGate(state, replay);
    rules::Outcome last;
    while (state.phase == rules::Phase::Running)
        last = rules::run(state, replay);
    REQUIRE(state.order[0] == winner);
    CHECK(last.told == std::vector{rules::Message::AllHome, rules::Message::Win});
    CHECK(state.balance == 25);
    CHECK(rules::nextRace(state, replay).told.empty());
    CHECK(state.race == 1);

    const rules::Outcome paid = rules::settle(state);
    CHECK(paid.changed.balance);
    CHECK(state.balance == 25 + 5 * state.odds[winner - 1]);
    const double balance = state.balance;
    CHECK(!rules::settle(state).changed.balance);
    CHECK(state.balance == balance);
    rules::nextRace(state, replay);
    CHECK(state.race == 2);
    CHECK(state.balance == balance);
    CHECK(state.stake == rules::Stake{});
}
