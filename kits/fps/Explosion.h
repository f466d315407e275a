#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class Collider;

// A blast: damage falling off linearly to zero at `radius`, a push on rigid bodies, a flash,
// sparks and a sound. Each receiver in reach is hurt once through the damage contract
// (isExplosion true, attackerPos the blast point); a hit location also wakes its character and
// gets "hitbrian". A grenade arms it with a fuse; a barrel gets hitPoints and goes off when shot.
class Explosion : public Behaviour, public BreakableDamageReceiver {
  AH_COMPONENT(Explosion, Behaviour)

 public:
  float radius = 5.0f;
  float damage = 100.0f;
  float force = 12.0f;
  bool hurtsPlayer = true;
  bool byPlayer = false;        // the player's grenade: hits count as the player's
  bool armed = false;           // counts the fuse down from when it becomes active
  float fuseSeconds = 3.0f;
  float hitPoints = 0.0f;       // above 0: shootable, goes off when used up
  bool destroyOnDetonate = true;
  std::shared_ptr<AudioClip> sound;
  bool detonated = false;

  void Detonate();
  // Thrown by a weapon: its damage, and the hits become the player's.
  void Launch(float weaponDamage);
  void ApplyDamage(float damage) override;

  void onEnable() override;
  void update() override;

 private:
  float fuse_ = 0.0f;
};

// A charge that goes off a moment after a character (or the player, with hurtsPlayer) comes
// into its trigger.
class Mine : public Explosion {
  AH_COMPONENT(Mine, Explosion)

 public:
  float delay = 0.25f;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace ah
