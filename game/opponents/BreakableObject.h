#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class AudioSource;
class ParticleEmitter;

// A prop with hit points (crate, window, barricade, machine). When they run out it starts its
// particles, plays its break sound at a pitch following the time scale (from an object of its
// own at the same place when the prop is removed, so the sound outlives it), sends "Explode" to
// itself and every child (the mesh shatter answers) and is removed, or, as a shield, stays as
// an invisible, non-solid shell. Damage dealers call ApplyDamage directly.
class BreakableObject : public Behaviour, public BreakableDamageReceiver {
  AH_COMPONENT(BreakableObject, Behaviour)

 public:
  float hitPoints = 150.0f;
  Ref<ParticleEmitter> breakParticles;
  bool broken = false;
  Ref<Transform> myTransform;
  float sloMoKillChance = 0.5f;  // kept for scenes; nothing here reads it
  // The NPC controller on the same object (a machine that is also a character); only looked up.
  Ref<Component> AIComponent;
  bool mech = false;     // heavy: ten times the hit points
  bool instant = false;  // breaks by itself a tenth of a second after the first frame
  bool shield = false;   // stays, switched off, instead of being destroyed

  static constexpr float kHitPoints = 150.0f;
  static constexpr float kMechHitPoints = 1500.0f;

  void start() override;

  void ApplyDamage(float damage) override;
  void StartExplosion();

 private:
  Sequence delaybroken();
  void playDetached(const AudioSource& sound, float pitch);
};

}  // namespace ah
