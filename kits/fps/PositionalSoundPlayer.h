#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A temporary audio source at a point: plays its clip once and removes its own object when the
// clip has ended, independently of whoever asked (a pickup may destroy itself right after).
class PositionalSoundPlayer : public Behaviour {
  AH_COMPONENT(PositionalSoundPlayer, Behaviour)

 public:
  static GameObject& PlayClipAt(World& world, std::shared_ptr<AudioClip> clip, Vec3 position,
                                float volume = 1.0f, float spatialBlend = 1.0f, float pitch = 1.0f,
                                float minDistance = 1.0f, float maxDistance = 500.0f);

  float lifeSeconds = 0.0f;  // set by PlayClipAt: the clip's length at its pitch

  void update() override;

 private:
  float age_ = 0.0f;
};

}  // namespace ah
