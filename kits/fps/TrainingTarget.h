#pragma once

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/fps/DamageReceivers.h"

namespace ah {

// A practice dummy for the kit test room: a character receiver on its root with hit-location
// parts below. It keeps the last hit, tips over when its points run out and stands up again.
class TrainingTarget : public Behaviour, public CharacterDamageReceiver {
  AH_COMPONENT(TrainingTarget, Behaviour)

 public:
  float hitPoints = 100.0f;
  float maxHitPoints = 100.0f;
  float resetSeconds = 3.0f;
  // The last hit, as received.
  float lastDamage = 0.0f;
  bool lastIsPlayer = false;
  bool lastIsExplosion = false;
  Vec3 lastAttackerPos{0.0f};
  int hits = 0;

  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                   bool isExplosion, RigidBody* hitBody, float bodyForce) override;
  void update() override;

 private:
  float down_ = 0.0f;
};

// One hit location of a training target; the player's hits are multiplied.
class TrainingTargetPart : public Behaviour, public BodyPartDamageReceiver {
  AH_COMPONENT(TrainingTargetPart, Behaviour)

 public:
  float damageMultiplier = 1.0f;
  void ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker, bool isPlayer,
                   bool isExplosion) override;
};

}  // namespace ah
