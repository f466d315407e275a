#include "game/world/WorldSound.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace ah {

namespace {

// Holds a one-shot's object until its sound starts and ends.
class SoundAtPlace : public Behaviour {
  AH_COMPONENT(SoundAtPlace, Behaviour)

 public:
  Sequence run(float delay, bool pitchFromTimeScale) {
    if (delay > 0.0f) co_await wait(delay);
    auto* source = getComponent<AudioSource>();
    if (!source || !source->clip) co_return;
    if (pitchFromTimeScale) source->setPitch(world().time().timeScale);
    source->play();
    // A pitch below 1 stretches the clip; a held one (0) is cleared after a while anyway.
    const double seconds = source->clip->length() / std::max(0.05f, source->pitch());
    world().destroy(gameObject(), static_cast<float>(seconds) + 0.1f);
  }
};

}  // namespace

void SoundAtPlace::reflect(TypeBuilder<SoundAtPlace>&) {}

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
  auto& place = holder.addComponent<SoundAtPlace>();
  place.startSequence(place.run(how.delay, how.pitchFromTimeScale));
}

}  // namespace ah
