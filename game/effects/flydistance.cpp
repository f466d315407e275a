/*
 * Each frame turns smooth noise into the height at which a navigating character hovers.
 */
#include "game/effects/flydistance.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavMeshAgent.h"

namespace ah {

AH_REFLECT(flydistance) {
  t.field(AH_FIELD(random_));
  t.field(AH_FIELD(minflydistance));
  t.field(AH_FIELD(maxflydistance));
}

void flydistance::start() {
  random_ = static_cast<float>(world().random().range(0, 65535));
}

void flydistance::update() {
  auto* agent = getComponent<NavMeshAgent>();
  if (!agent) return;
  // The clamp keeps the offset between the two heights even where the noise overshoots: 0.5 gives
  // -0.05 + 5.05 * 0.5 = 2.475.
  const float t = std::clamp(perlinNoise(random_, static_cast<float>(Time::time())), 0.0f, 1.0f);
  agent->baseOffset = minflydistance + (maxflydistance - minflydistance) * t;
}

}  // namespace ah
