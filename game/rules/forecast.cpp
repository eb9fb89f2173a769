#include "forecast.h"

namespace rules {

MarkTable drawForecast(RandomSource &random) {
    MarkTable table{};
    for (auto &tipster : table)
        tipster[rollDie(random) - 1] = Mark::Favourite;
    for (auto &tipster : table) {
        int horse = rollDie(random) - 1;
        while (tipster[horse] == Mark::Favourite)
            horse = rollDie(random) - 1;
        tipster[horse] = Mark::Second;
    }
    return table;
}

int oddsFromMarks(const std::array<Mark, tipsterCount> &marksOnHorse) {
    int odds = 10;
    for (const Mark mark : marksOnHorse) {
        if (mark == Mark::Favourite)
            odds -= 2;
        else if (mark == Mark::Second)
            odds -= 1;
    }
    return odds;
}

} // namespace rules
