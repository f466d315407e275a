#pragma once

namespace ah {

class Random;

// A map drawn at random (non-stop play, the level after the last): 0, 1 or 2 with equal
// chance. The Pizza House, map 3, is never drawn.
int drawRandomMap(Random& random);

}  // namespace ah
