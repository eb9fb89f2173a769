#include "race.h"

namespace rules {

int startDash(int die) {
    if (die == 1)
        return 120;
    if (die == 6)
        return 600;
    return 360;
}

double stepLength(int stepRoll, double odds) {
    return stepRoll + 40.0 / odds;
}

float advance(float left, double step) {
    return static_cast<float>(static_cast<double>(left) + step);
}

bool hasFinished(float left) {
    return left > finishLeft;
}

double payout(double balance, double odds, double stake) {
    return balance + odds * stake;
}

} // namespace rules
