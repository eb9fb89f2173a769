#include "player.h"

namespace player {

double points = 0.0;

} // namespace player
