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

void BreakableObject::reflect(TypeBuilder<BreakableObject>& t) {
  t.field("hitPoints", &BreakableObject::hitPoints);
  t.field("breakParticles", &BreakableObject::breakParticles);
  t.field("broken", &BreakableObject::broken);
  t.field("myTransform", &BreakableObject::myTransform);
  t.field("sloMoKillChance", &BreakableObject::sloMoKillChance);
  t.field("AIComponent", &BreakableObject::AIComponent);
  t.field("mech", &BreakableObject::mech);
  t.field("instant", &BreakableObject::instant);
  t.field("shield", &BreakableObject::shield);
  t.method("ApplyDamage", &BreakableObject::ApplyDamage);
  t.method("StartExplosion", &BreakableObject::StartExplosion);
}
AH_REGISTER_COMPONENT(BreakableObject);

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
