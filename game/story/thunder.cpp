/*
 * Drives a light's intensity from Perlin noise. The sequence switches the light on, and
 * applyNoise(), shared with update(), switches it off again.
 */
#include "game/story/thunder.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"

namespace ah {

AH_REFLECT(thunder) {
  t.field(AH_FIELD(minIntensity));
  t.field(AH_FIELD(maxIntensity));
  t.field(AH_FIELD(random));
}

void thunder::start() {
  random = world().random().range(0.0f, 65535.0f);
  startSequence(lightflick());
}

Sequence thunder::lightflick() {
  for (;;) {
    co_await wait(kPeriod);
    if (Light* l = getComponent<Light>()) {
      l->setEnabled(true);
      // The frame's update has already run: a flash too weak to show goes dark in this frame.
      applyNoise(*l);
    }
  }
}

void thunder::update() {
  if (Light* l = getComponent<Light>()) applyNoise(*l);
}

void thunder::applyNoise(Light& light) {
  Light* l = &light;
  const float n = std::clamp(perlinNoise(random, static_cast<float>(Time::time())), 0.0f, 1.0f);
  // The clamp keeps the result between the two bounds. With bounds 2 and 10, noise 0.5 gives 6,
  // which is not below the threshold, so the light stays on.
  l->intensity = minIntensity + (maxIntensity - minIntensity) * n;
  if (l->intensity < kFlashThreshold) l->setEnabled(false);
}

}  // namespace ah
