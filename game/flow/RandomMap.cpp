/*
 * Draws a map number from the caller's generator, excluding the bound 3.
 */
#include "game/flow/RandomMap.h"

#include "engine/core/Random.h"

namespace ah {

int drawRandomMap(Random& random) {
  return random.range(0, 3);
}

}  // namespace ah
