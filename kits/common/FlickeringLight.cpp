/*
 * Runs an endless sequence of random lit stretches and bursts of drop-outs, with setLit() applying
 * each change to the light, the shade and the hum together. start() records their lit values
 * before the sequence begins, and every later write is a share of those values, so repeated
 * drop-outs do not add up. run() stops the old sequence before starting one, so at most one is
 * flickering the lamp.
 */
#include "kits/common/FlickeringLight.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace ah {

AH_REFLECT(FlickeringLight) {
  t.field(AH_FIELD(light));
  t.field(AH_FIELD(lamp));
  t.field(AH_FIELD(buzz));
  t.field(AH_FIELD(minOnSeconds));
  t.field(AH_FIELD(maxOnSeconds));
  t.field(AH_FIELD(minOffSeconds));
  t.field(AH_FIELD(maxOffSeconds));
  t.field(AH_FIELD(maxFlickers));
  t.field(AH_FIELD(offIntensity));
  t.field(AH_FIELD(buzzOffVolume));
}

void FlickeringLight::start() {
  if (!light) light = getComponent<Light>();
  if (!light) Log::warningf("{}: FlickeringLight has no Light", gameObject().path());
  // The lit state is whatever the scene set up; drop-outs are measured against it.
  if (light) intensity_ = light->intensity;
  if (lamp) {
    if (Material* m = lamp->sharedMaterial()) emission_ = m->getColor("_EmissionColor");
  }
  if (buzz) buzzVolume_ = buzz->volume();
  run();
}

void FlickeringLight::onEnable() {
  // The first run waits for start, when every linked component has its scene values.
  if (started()) run();
}

// Lit again after the sequence stops, so a lamp disabled in the middle of a drop-out is not left
// dark.
void FlickeringLight::onDisable() {
  stopAllSequences();
  setLit(true);
}

void FlickeringLight::run() {
  stopAllSequences();
  startSequence(flicker());
}

void FlickeringLight::setLit(bool lit) {
  // Repeats are ignored, so dropOuts_ counts real changes from lit to out.
  if (lit == lit_) return;
  lit_ = lit;
  if (!lit) ++dropOuts_;
  // An intensity of 2 with offIntensity 0.25 drops to 0.5. A share of 0, which negative settings
  // also give, disables the light as well.
  const float share = lit ? 1.0f : std::max(0.0f, offIntensity);
  if (light) {
    light->intensity = intensity_ * share;
    light->setEnabled(share > 0.0f);
  }
  if (lamp) {
    if (Material* m = lamp->material()) {
      m->setColor("_EmissionColor", Color{emission_.r * share, emission_.g * share, emission_.b * share, emission_.a});
    }
  }
  if (buzz) buzz->setVolume(lit ? buzzVolume_ : buzzVolume_ * std::max(0.0f, buzzOffVolume));
}

Sequence FlickeringLight::flicker() {
  Random& random = world().random();
  for (;;) {
    // A maximum set below the minimum is raised to it, so the range is never reversed.
    co_await wait(random.range(minOnSeconds, std::max(minOnSeconds, maxOnSeconds)));
    // A maxFlickers of 0 or less counts as 1, so a burst has at least one drop-out.
    const int flickers = random.range(1, std::max(1, maxFlickers) + 1);
    for (int i = 0; i < flickers; ++i) {
      setLit(false);
      co_await wait(random.range(minOffSeconds, std::max(minOffSeconds, maxOffSeconds)));
      setLit(true);
      // No short recovery after the last drop-out: the long lit wait at the top of the loop
      // follows directly.
      if (i + 1 < flickers) co_await wait(random.range(minOffSeconds, std::max(minOffSeconds, maxOffSeconds)));
    }
  }
}

}  // namespace ah
