/*
 * Parts scale a hit and forward it to the character receiver above them; the target records it,
 * takes off points and tips over at zero. update() then counts down_ to zero, refills the points
 * and rotates it back.
 */
#include "kits/fps/TrainingTarget.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ah {

AH_REFLECT(TrainingTarget) {
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(maxHitPoints));
  t.field(AH_FIELD(resetSeconds));
}

AH_REFLECT(TrainingTargetPart) {
  t.field(AH_FIELD(damageMultiplier));
}

void TrainingTarget::ApplyDamage(float damage, Vec3, Vec3 attackerPos, Transform*, bool isPlayer,
                                 bool isExplosion, RigidBody*, float) {
  // Recorded before the check on down_, so hits on a tipped target still show up here and in hits,
  // though they cost no points.
  lastDamage = damage;
  lastIsPlayer = isPlayer;
  lastIsExplosion = isExplosion;
  lastAttackerPos = attackerPos;
  ++hits;
  if (down_ > 0.0f) return;
  hitPoints -= damage;
  if (hitPoints <= 0.0f) {
    down_ = resetSeconds;
    transform().setLocalRotation(transform().localRotation() * quatFromEuler({-80.0f, 0.0f, 0.0f}));
  }
}

void TrainingTarget::update() {
  if (down_ <= 0.0f) return;
  down_ -= Time::deltaTime();
  if (down_ <= 0.0f) {
    down_ = 0.0f;
    hitPoints = maxHitPoints;
    // Undoes the -80 degree tip about the same local axis, returning to the earlier pose.
    transform().setLocalRotation(transform().localRotation() * quatFromEuler({80.0f, 0.0f, 0.0f}));
  }
}

void TrainingTargetPart::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos, Transform* attacker,
                                     bool isPlayer, bool isExplosion) {
  auto* target = gameObject().getComponentInParent<CharacterDamageReceiver>();
  if (!target) return;
  // With a multiplier of 2, a hit of 10 arrives as 20 from the player and as 10 from anyone else.
  target->ApplyDamage(isPlayer ? damage * damageMultiplier : damage, attackDir, attackerPos, attacker, isPlayer,
                      isExplosion, nullptr, 0.0f);
}

}  // namespace ah
