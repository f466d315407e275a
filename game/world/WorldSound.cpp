/*
 * Plays a clip at a point either at once or, for a positive delay, through a temporary object
 * whose sequence waits, plays and then destroys that object.
 */
#include "game/world/WorldSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "kits/fps/PositionalSoundPlayer.h"

namespace ah {

namespace {

// Waits on its own object for a late sound's start, then hands it to the kit's player.
class SoundAtPlace : public Behaviour {
  AH_COMPONENT(SoundAtPlace, Behaviour)

 public:
  Sequence run(std::shared_ptr<AudioClip> clip, SoundAt how) {
    co_await wait(how.delay);
    // Read after the wait, so a sound requested at normal speed that starts while the time scale
    // is 0.3 plays at pitch 0.3.
    const float pitch = how.pitchFromTimeScale ? world().time().timeScale : how.pitch;
    PositionalSoundPlayer::PlayClipAt(world(), clip, transform().position(), how.volume,
                                      how.spatialBlend, pitch, how.minDistance, how.maxDistance);
    world().destroy(gameObject());
  }
};

}  // namespace

void playSoundAt(World& world, const std::shared_ptr<AudioClip>& clip, Vec3 position,
                 const SoundAt& how) {
  if (!clip) return;
  if (how.delay <= 0.0f) {
    const float pitch = how.pitchFromTimeScale ? world.time().timeScale : how.pitch;
    PositionalSoundPlayer::PlayClipAt(world, clip, position, how.volume, how.spatialBlend, pitch,
                                      how.minDistance, how.maxDistance);
    return;
  }
  GameObject& holder = world.createObject("Late sound");
  // The sequence plays at its own object's position, so the holder must stand at the requested
  // point by the time the wait ends.
  holder.transform().setPosition(position);
  auto& place = holder.addComponent<SoundAtPlace>();
  place.startSequence(place.run(clip, how));
}

}  // namespace ah
