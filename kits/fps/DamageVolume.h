#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

class Collider;

// A trigger that hurts what stays in it. A damage zone takes damagePerSecond from breakables
// and characters (and the player with hurtsPlayer); a crush or instant-death volume kills the
// player at once with more damage than any health.
class DamageVolume : public Behaviour {
  AH_COMPONENT(DamageVolume, Behaviour)

 public:
  enum class Kind { Damage, Crush, InstantDeath };
  Kind kind = Kind::Damage;
  float damagePerSecond = 10.0f;
  bool hurtsPlayer = true;
  static constexpr float kKillDamage = 1.0e6f;

  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
};
inline constexpr std::array<const char*, 3> enumNames(DamageVolume::Kind) {
  return {"damage", "crush", "instantDeath"};
}

// A collider at the player's head that follows it (leaning round corners) and hands any hit it
// takes to the player, without the attacker.
class LeanCollider : public Behaviour, public PlayerDamageReceiver {
  AH_COMPONENT(LeanCollider, Behaviour)

 public:
  Ref<Transform> follow;      // the head to follow; empty: stays where it is
  Ref<GameObject> playerObj;  // empty: through the main camera's controller
  Vec3 offset{0.0f};          // the lean, in the followed transform's space

  void ApplyDamage(float damage, Transform* attacker, bool isMeleeAttack) override;
  void UpdateHitTime() override;
  void lateUpdate() override;

 private:
  PlayerDamageReceiver* player() const;
};

// Keeps the world near the origin for levels far bigger than this game's: past `threshold`
// metres from the origin everything is shifted back. Off (threshold 0) by default, because the
// game's places are fixed world positions.
class WorldRecenter : public Behaviour {
  AH_COMPONENT(WorldRecenter, Behaviour)

 public:
  float threshold = 0.0f;
  void lateUpdate() override;
};

}  // namespace ah
