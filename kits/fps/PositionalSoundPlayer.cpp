#include "kits/fps/PositionalSoundPlayer.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(PositionalSoundPlayer) {
  t.field(AH_FIELD(lifeSeconds));
}

GameObject& PositionalSoundPlayer::PlayClipAt(World& world, std::shared_ptr<AudioClip> clip, Vec3 position,
                                              float volume, float spatialBlend, float pitch, float minDistance,
                                              float maxDistance) {
  GameObject& o = world.createObject("One shot audio");
  o.transform().setPosition(position);
  auto& s = o.addComponent<AudioSource>();
  s.playOnAwake = false;
  s.spatialBlend = spatialBlend;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  s.setVolume(volume);
  s.setPitch(pitch);
  auto& self = o.addComponent<PositionalSoundPlayer>();
  // A pitch of 0 (a paused game) would hold the sound for ever; it ends with its clip's length.
  const float p = std::max(0.05f, std::abs(pitch));
  self.lifeSeconds = clip ? static_cast<float>(clip->length()) / p + 0.1f : 0.0f;
  s.clip = std::move(clip);
  if (s.clip) s.play();
  return o;
}

void PositionalSoundPlayer::update() {
  // Unscaled: a sound asked for by a paused menu still ends.
  age_ += Time::unscaledDeltaTime();
  if (age_ >= lifeSeconds) world().destroy(gameObject());
}

}  // namespace ah
