#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/PlayerHooks.h"

namespace ah {

class AudioSource;

// The walker's sounds by surface: steps while walking and one landing clip per ground tag.
// Plays through an AudioSource on its object (added when missing).
class Footsteps : public Behaviour {
  AH_COMPONENT(Footsteps, Behaviour)

 public:
  std::shared_ptr<AudioClip> dirtLanding, metalLanding, woodLanding, waterLanding, stoneLanding;
  std::vector<std::shared_ptr<AudioClip>> dirtSteps, metalSteps, woodSteps, waterSteps, stoneSteps;
  float stepVolume = 0.5f;
  float landingVolume = 0.8f;
  // Metres walked between two steps (sprinting stretches it by sprintStride).
  float strideLength = 1.6f;
  float sprintStride = 1.3f;

  // The landing clip of a surface (Other lands on dirt); empty when none is set.
  std::shared_ptr<AudioClip> landingFor(GroundSurface s) const;
  const std::vector<std::shared_ptr<AudioClip>>& stepsFor(GroundSurface s) const;
  void playStep(GroundSurface s);
  void playLanding(const std::shared_ptr<AudioClip>& clip, float volume = 1.0f);

 private:
  AudioSource* source();
  size_t next_ = 0;
};

}  // namespace ah
