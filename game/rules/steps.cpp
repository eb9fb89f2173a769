#include "steps.h"

#include <algorithm>

namespace rules {

namespace {

void drawForecast(State &state, RandomSource &random) {
    state.marks = rules::drawForecast(random);
    for (int k = 1; k <= horseCount; ++k) {
        std::array<Mark, tipsterCount> marks{};
        for (int t = 0; t < tipsterCount; ++t)
            marks[t] = state.marks[t][k - 1];
        state.odds[k - 1] = oddsFromMarks(marks);
    }
}

} // namespace

bool State::placed(int k) const {
    return std::find(order.begin(), order.begin() + finished, k) != order.begin() + finished;
}

State newGame(RandomSource &random) {
    State state;
    drawForecast(state, random);
    return state;
}

Outcome stake(State &state, int k) {
    Outcome outcome;
    if (state.phase != Phase::Betting || (state.stake.horse != 0 && state.stake.horse != k))
        return outcome;
    outcome.changed.phase = state.stake.horse == 0;
    state.stake.horse = k;
    if (state.balance > 0) {
        state.stake.amount = state.stake.amount + 1;
        state.balance = state.balance - 1;
        outcome.changed.stake = true;
        outcome.changed.balance = true;
    } else {
        outcome.beep = true;
    }
    return outcome;
}

Outcome redo(State &state) {
    Outcome outcome;
    if (state.phase != Phase::Betting || state.stake.horse == 0)
        return outcome;
    state.balance = state.balance + state.stake.amount;
    state.stake = {};
    outcome.changed.balance = true;
    outcome.changed.stake = true;
    outcome.changed.phase = true;
    return outcome;
}

Outcome start(State &state) {
    Outcome outcome;
    if (state.phase != Phase::Betting)
        return outcome;
    state.phase = Phase::AtTheGate;
    outcome.changed.phase = true;
    return outcome;
}

Outcome openGate(State &state, RandomSource &random) {
    Outcome outcome;
    if (state.phase != Phase::AtTheGate)
        return outcome;
    for (float &left : state.runners)
        left = left + static_cast<float>(startDash(rollDie(random)));
    state.phase = Phase::Running;
    outcome.changed.phase = true;
    outcome.changed.gate = true;
    outcome.changed.runners = true;
    return outcome;
}

Outcome run(State &state, RandomSource &random) {
    Outcome outcome;
    if (state.phase != Phase::Running)
        return outcome;
    const int k = rollDie(random);
    const int roll = stepRollFromUnit(random.nextUnit());
    float &left = state.runners[k - 1];
    left = advance(left, stepLength(roll, state.odds[k - 1]));
    outcome.changed.moved = k;
    if (hasFinished(left) && !state.placed(k)) {
        state.order[state.finished++] = k;
        outcome.changed.placed = state.finished;
    }
    if (state.finished < horseCount)
        return outcome;
    state.phase = Phase::Settling;
    outcome.changed.phase = true;
    outcome.told.push_back(Message::AllHome);
    if (state.stake.amount != 0)
        outcome.told.push_back(state.stake.horse == state.winner() ? Message::Win : Message::Miss);
    return outcome;
}

Outcome settle(State &state) {
    Outcome outcome;
    if (state.phase != Phase::Settling || state.settled)
        return outcome;
    if (state.stake.amount != 0 && state.stake.horse == state.winner()) {
        state.balance = payout(state.balance, state.odds[state.winner() - 1], state.stake.amount);
        outcome.changed.balance = true;
    }
    if (state.lastRace()) {
        state.phase = Phase::Over;
        outcome.told = {Message::AllOver, Message::FinalScore, Message::Goodbye};
    } else {
        state.settled = true;
    }
    outcome.changed.phase = true;
    return outcome;
}

Outcome nextRace(State &state, RandomSource &random) {
    Outcome outcome;
    if (state.phase != Phase::Settling || !state.settled)
        return outcome;
    drawForecast(state, random);
    state.phase = Phase::Betting;
    state.settled = false;
    state.stake = {};
    state.order = {};
    state.finished = 0;
    state.race = state.race + 1;
    state.runners.fill(startLeft);
    outcome.changed = {.balance = false,
                       .stake = true,
                       .forecast = true,
                       .phase = true,
                       .gate = true,
                       .runners = true,
                       .moved = 0,
                       .board = true,
                       .placed = 0,
                       .race = true};
    return outcome;
}

} // namespace rules
