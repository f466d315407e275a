/*
 * Dims a light and the glow of its lamp shades together by smooth noise. The start records the
 * levels found in the scene, and every update scales those records by one common share, so light
 * and glow stay in proportion and the changes do not add up from frame to frame.
 */
#include "game/story/LightAnimation.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace ah {

AH_REFLECT(LightAnimation) {
  t.field(AH_FIELD(light));
  t.field(AH_FIELD(_speed));
  t.field(AH_FIELD(_randomIntensity));
  t.field(AH_FIELD(intensityMultiplier));
  t.field(AH_FIELD(EmissiveObjects));
}

void LightAnimation::start() {
  if (Light* l = light.get()) baseIntensity_ = l->intensity;
  baseEmission_.clear();
  for (const Ref<MeshRenderer>& r : EmissiveObjects) {
    Material* m = r ? r->material() : nullptr;
    // A missing renderer or material still gets an entry, so that index i here keeps matching
    // EmissiveObjects[i] in update().
    baseEmission_.push_back(m ? m->getColor("_EmissionColor") : Color{0, 0, 0, 1});
  }
  // Two lamps with this component do not breathe in step.
  row_ = world().random().range(0.0f, 1000.0f);
}

void LightAnimation::update() {
  Light* l = light.get();
  if (!l) return;
  const float n = std::clamp(perlinNoise(row_, static_cast<float>(Time::time()) * _speed), 0.0f, 1.0f);
  // With the defaults and noise 0.5 the share is 1 * (1 - 0.2 * 0.5) = 0.9, so a light of base
  // intensity 2 shows 1.8. The clamp on n keeps the default share between 0.8 and 1.
  const float share = intensityMultiplier * (1.0f - _randomIntensity * n);
  l->intensity = baseIntensity_ * share;
  for (size_t i = 0; i < EmissiveObjects.size() && i < baseEmission_.size(); ++i) {
    Material* m = EmissiveObjects[i] ? EmissiveObjects[i]->material() : nullptr;
    if (!m) continue;
    const Color& c = baseEmission_[i];
    m->setColor("_EmissionColor", Color{c.r * share, c.g * share, c.b * share, c.a});
  }
}

}  // namespace ah
