#pragma once

#include "engine/core/Math.h"

namespace ah {

class Transform;
class RigidBody;

// The four ways something in the level can be hurt. Each receiver has its own signature, and a
// damage dealer (weapons, NPC attacks, explosions, volumes) calls the one the hit object carries:
// look it up with getComponent<...>() (a receiver is a plain interface next to Behaviour, so
// dynamic_cast finds it). The kit defines them; the game's player, characters, hit locations and
// breakables implement them, so the kit never needs the game's headers.

// The player. Only hits with an attacker can be blocked.
class PlayerDamageReceiver {
 public:
  virtual ~PlayerDamageReceiver() = default;
  virtual void ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) = 0;
  // A hit of the player's landed somewhere: the hit marker.
  virtual void UpdateHitTime() = 0;
};

// A whole character (its root object).
class CharacterDamageReceiver {
 public:
  virtual ~CharacterDamageReceiver() = default;
  virtual void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                           bool isPlayer, bool isExplosion, RigidBody* hitBody,
                           float bodyForce) = 0;
};

// One hit location of a character (a collider on layer 13). The multiplier applies to the
// player's hits only.
class BodyPartDamageReceiver {
 public:
  virtual ~BodyPartDamageReceiver() = default;
  virtual void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                           bool isPlayer, bool isExplosion) = 0;
};

// A breakable prop.
class BreakableDamageReceiver {
 public:
  virtual ~BreakableDamageReceiver() = default;
  virtual void ApplyDamage(float damage) = 0;
};

}  // namespace ah
