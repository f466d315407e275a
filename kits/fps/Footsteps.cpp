/*
 * Picks clips by ground surface and plays them as one-shots on a single audio source. Steps rotate
 * through the list of their surface, while the caller passes in the landing clip, for example the
 * one landingFor returns. When a clip is not set, nothing plays.
 */
#include "kits/fps/Footsteps.h"

#include "engine/audio/AudioSource.h"

namespace ah {

AH_REFLECT(Footsteps) {
  t.field(AH_FIELD(dirtLanding));
  t.field(AH_FIELD(metalLanding));
  t.field(AH_FIELD(woodLanding));
  t.field(AH_FIELD(waterLanding));
  t.field(AH_FIELD(stoneLanding));
  t.field(AH_FIELD(dirtSteps));
  t.field(AH_FIELD(metalSteps));
  t.field(AH_FIELD(woodSteps));
  t.field(AH_FIELD(waterSteps));
  t.field(AH_FIELD(stoneSteps));
  t.field(AH_FIELD(stepVolume));
  t.field(AH_FIELD(landingVolume));
  t.field(AH_FIELD(strideLength));
  t.field(AH_FIELD(sprintStride));
}

std::shared_ptr<AudioClip> Footsteps::landingFor(GroundSurface s) const {
  switch (s) {
    case GroundSurface::Water: return waterLanding;
    case GroundSurface::Wood: return woodLanding;
    case GroundSurface::Metal: return metalLanding;
    case GroundSurface::Stone: return stoneLanding;
    case GroundSurface::Dirt:
    case GroundSurface::Other: return dirtLanding;
  }
  // Reached only by a value outside the enum; it falls back to dirt as Other does.
  return dirtLanding;
}

const std::vector<std::shared_ptr<AudioClip>>& Footsteps::stepsFor(GroundSurface s) const {
  switch (s) {
    case GroundSurface::Water: return waterSteps;
    case GroundSurface::Wood: return woodSteps;
    case GroundSurface::Metal: return metalSteps;
    case GroundSurface::Stone: return stoneSteps;
    case GroundSurface::Dirt:
    case GroundSurface::Other: return dirtSteps;
  }
  return dirtSteps;
}

AudioSource* Footsteps::source() {
  if (auto* s = getComponent<AudioSource>()) return s;
  auto& s = gameObject().addComponent<AudioSource>();
  // The source exists just for one-shots, so it must not start by itself.
  s.playOnAwake = false;
  return &s;
}

void Footsteps::playStep(GroundSurface s) {
  const auto& clips = stepsFor(s);
  if (clips.empty()) return;
  // One counter serves all surfaces, so a change of ground continues the count: with three clips,
  // counts 3, 4 and 5 play clips 0, 1 and 2. The empty check above keeps the modulo from dividing
  // by zero.
  const auto& clip = clips[next_++ % clips.size()];
  if (clip) source()->playOneShot(clip, stepVolume);
}

void Footsteps::playLanding(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (clip) source()->playOneShot(clip, landingVolume * volume);
}

}  // namespace ah
