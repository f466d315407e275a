#include "game/world/WorldSound.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace ah {

void playSoundAt(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                 const SoundAt& how) {
  if (!clip) return;
  GameObject& holder = world.createObject("One shot audio");
  holder.transform().setPosition(position);
  auto& source = holder.addComponent<AudioSource>();
  source.playOnAwake = false;
  source.spatialBlend = how.spatialBlend;
  source.minDistance = how.minDistance;
  source.maxDistance = how.maxDistance;
  source.setVolume(how.volume);
  source.setPitch(how.pitch);
  source.clip = clip;
  source.play();
  // A pitch below 1 stretches the clip; a held one (0) is cleared after a while anyway.
  const double seconds = clip->length() / std::max(0.05f, how.pitch);
  world.destroy(holder, static_cast<float>(seconds) + 0.1f);
}

}  // namespace ah
