#include "kits/fps/Footsteps.h"

#include "engine/audio/AudioSource.h"

namespace ah {

void Footsteps::reflect(TypeBuilder<Footsteps>& t) {
  t.field("dirtLanding", &Footsteps::dirtLanding);
  t.field("metalLanding", &Footsteps::metalLanding);
  t.field("woodLanding", &Footsteps::woodLanding);
  t.field("waterLanding", &Footsteps::waterLanding);
  t.field("stoneLanding", &Footsteps::stoneLanding);
  t.field("dirtSteps", &Footsteps::dirtSteps);
  t.field("metalSteps", &Footsteps::metalSteps);
  t.field("woodSteps", &Footsteps::woodSteps);
  t.field("waterSteps", &Footsteps::waterSteps);
  t.field("stoneSteps", &Footsteps::stoneSteps);
  t.field("stepVolume", &Footsteps::stepVolume);
  t.field("landingVolume", &Footsteps::landingVolume);
  t.field("strideLength", &Footsteps::strideLength);
  t.field("sprintStride", &Footsteps::sprintStride);
}
AH_REGISTER_COMPONENT(Footsteps);

std::shared_ptr<AudioClip> Footsteps::landingFor(GroundSurface s) const {
  switch (s) {
    case GroundSurface::Water: return waterLanding;
    case GroundSurface::Wood: return woodLanding;
    case GroundSurface::Metal: return metalLanding;
    case GroundSurface::Stone: return stoneLanding;
    case GroundSurface::Dirt:
    case GroundSurface::Other: return dirtLanding;
  }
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
  s.playOnAwake = false;
  return &s;
}

void Footsteps::playStep(GroundSurface s) {
  const auto& clips = stepsFor(s);
  if (clips.empty()) return;
  const auto& clip = clips[next_++ % clips.size()];
  if (clip) source()->playOneShot(clip, stepVolume);
}

void Footsteps::playLanding(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (clip) source()->playOneShot(clip, landingVolume * volume);
}

}  // namespace ah
