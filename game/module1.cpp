#include "module1.h"

namespace Module1 {

double Points = 0.0;

} // namespace Module1
