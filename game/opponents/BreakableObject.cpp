#include "game/opponents/BreakableObject.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"

namespace ah {

AH_REFLECT(BreakableObject) {
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(breakParticles));
  t.field(AH_FIELD(broken));
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(sloMoKillChance));
  t.field(AH_FIELD(AIComponent));
  t.field(AH_FIELD(mech));
  t.field(AH_FIELD(instant));
  t.field(AH_FIELD(shield));
  t.method("ApplyDamage", &BreakableObject::ApplyDamage);
  t.method("StartExplosion", &BreakableObject::StartExplosion);
}

// The object goes at the end of this frame and its source with it, cutting the sound after
// a frame: the sound plays from an object of its own at the same place, gone once it ends.
void BreakableObject::playDetached(const AudioSource& sound, float pitch) {
  GameObject& o = world().createObject(gameObject().name() + " break sound");
  o.transform().setPosition(transform().position());
  AudioSource& copy = o.addComponent<AudioSource>();
  copy.clip = sound.clip;
  copy.loop = false;
  copy.playOnAwake = false;
  copy.spatialBlend = sound.spatialBlend;
  copy.minDistance = sound.minDistance;
  copy.maxDistance = sound.maxDistance;
  copy.group = sound.group;
  copy.setVolume(sound.volume());
  copy.setMute(sound.mute());
  copy.setPitch(pitch);
  copy.play();
  const double seconds = sound.clip->length() / std::max(static_cast<double>(pitch), 0.05);
  world().destroy(o, static_cast<float>(seconds) + 0.1f);
}

void BreakableObject::start() {
  myTransform = &transform();
  // The kind decides the hit points, whatever the scene wrote.
  hitPoints = mech ? kMechHitPoints : kHitPoints;
  // Particles on the object itself go with it at once; a scene may link some that stay.
  if (!breakParticles) breakParticles = getComponent<ParticleEmitter>();
  // Looked up by name: the controller lives in the shooter kit, which this need not know.
  if (!AIComponent) AIComponent = gameObject().getComponent("NpcController");
  if (instant) startSequence(delaybroken());
}

Sequence BreakableObject::delaybroken() {
  co_await wait(0.1f);
  // Damage may have broken it first; a shield would otherwise blow apart twice.
  if (broken) co_return;
  StartExplosion();
  broken = true;
}

void BreakableObject::ApplyDamage(float damage) {
  hitPoints -= damage;
  if (hitPoints > 0.0f || broken) return;
  if (breakParticles) {
    breakParticles->emission = true;
    if (!breakParticles->isPlaying()) breakParticles->play();
  }
  if (auto* sound = getComponent<AudioSource>()) {
    const float scale = Time::timeScale();
    const float pitch = world().random().range(0.95f * scale, scale);
    if (shield || !sound->clip) {
      sound->setPitch(pitch);
      sound->play();
    } else {
      playDetached(*sound, pitch);
    }
  }
  StartExplosion();
  broken = true;
}

void BreakableObject::StartExplosion() {
  gameObject().broadcastMessage("Explode");
  if (!shield) {
    world().destroy(gameObject());
    return;
  }
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  if (auto* renderer = getComponent<MeshRenderer>()) renderer->setEnabled(false);
}

}  // namespace ah
