/*
 * Links one body part's collider to its character: damage is passed on to the CharacterDamage
 * beside the controller in AIComponent, which must be set for that. Contacts with dead characters'
 * parts are switched off pair by pair, a controller's enabled state telling the living from the
 * dead. The flinch is separate from damage and runs only when hitbrian is called.
 */
#include "game/opponents/LocationDamage.h"

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "game/opponents/CharacterDamage.h"
#include "game/world/WorldPlayer.h"
#include "kits/fps/NpcController.h"

namespace ah {

AH_REFLECT(LocationDamage) {
  t.field(AH_FIELD(AIComponent));
  t.field(AH_FIELD(damageMultiplier));
  t.field(AH_FIELD(damageForce));
  t.field(AH_FIELD(scream));
  t.field(AH_FIELD(screamState));
  t.field(AH_FIELD(brian));
  t.field(AH_FIELD(myTransform));
  t.field(AH_FIELD(thisRigidBody));
  t.method("hitbrian", &LocationDamage::hitbrian);
}

void LocationDamage::onEnable() {
  myTransform = &transform();
  // Lets the scream object be switched on once more after each enable.
  screamState = false;
  thisRigidBody = getComponent<RigidBody>();
}

void LocationDamage::ApplyDamage(float damage, Vec3 attackDir, Vec3 attackerPos,
                                 Transform* attacker, bool isPlayer, bool isExplosion) {
  CharacterDamage* character = AIComponent ? AIComponent->getComponent<CharacterDamage>() : nullptr;
  if (!character) {
    Log::info(
        "<color=red>LocationDamage:</color> NPC body part hit without reference to its main AI "
        "script component, please set reference in inspector.");
    return;
  }
  // Only the player's hits are scaled: with a multiplier of 2, his 20 becomes 40, while another
  // character's 20 stays 20.
  if (isPlayer) damage *= damageMultiplier;
  character->ApplyDamage(damage, attackDir, attackerPos, attacker, isPlayer, isExplosion,
                         thisRigidBody.get(), damageForce);
}

void LocationDamage::onCollisionEnter(const Collision& collision) {
  // Only a living character's part acts, and only against a part whose controller is disabled, so
  // two living characters still collide.
  if (!AIComponent || !AIComponent->enabled() || !collision.collider) return;
  auto* other = collision.collider->gameObject().getComponent<LocationDamage>();
  if (!other || !other->AIComponent || other->AIComponent->enabled()) return;
  // A dead character's part: the living part passes through it from now on.
  if (auto* mine = getComponent<Collider>()) {
    Physics::ignoreCollision(*collision.collider, *mine, true);
  }
}

void LocationDamage::hitbrian() {
  if (brian) {
    if (world().random().range(0, 2) == 1) {
      auto* p = world().findComponent<WorldPlayer>();
      // The sequence is started on the player's component, so it does not depend on this part
      // staying alive. The cast also yields null when no player was found.
      if (auto* owner = dynamic_cast<Component*>(p)) owner->startSequence(p->ActivateBulletTime(1.0f));
    }
    startSequence(enablecollider());
    Animation* anim = AIComponent ? AIComponent->anim.get() : nullptr;
    if (AnimationState* s = anim ? anim->state("gshot") : nullptr) {
      s->setWrapMode(WrapMode::Once);
      anim->play("gshot");
    }
  }
  // Applies to parts without brian too, and fires once per enable.
  if (scream && !screamState) {
    scream->setActive(true);
    screamState = true;
  }
}

Sequence LocationDamage::enablecollider() {
  Ref<Collider> collider = getComponent<Collider>();
  if (collider) collider->setEnabled(false);
  co_await wait(3.0f);
  // The reference is tested again because the collider may be gone after the 3 s wait.
  if (collider) collider->setEnabled(true);
}

}  // namespace ah
