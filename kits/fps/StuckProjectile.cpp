/*
 * Handles a projectile's life after launch: a collision leads to stickInto, which freezes it,
 * attaches it and passes damage to the first kind of receiver found. Release later turns it loose,
 * and only then does PickUpItem remove it. The stuck and falling flags keep these stages apart.
 */
#include "kits/fps/StuckProjectile.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/NpcController.h"

namespace ah {

AH_REFLECT(StuckProjectile) {
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(firedByPlayer));
  t.field(AH_FIELD(stuck));
  t.field(AH_FIELD(falling));
  t.field(AH_FIELD(shooter));
  t.method("Release", &StuckProjectile::Release);
  t.method("PickUpItem", &StuckProjectile::PickUpItem);
}

void StuckProjectile::onCollisionEnter(const Collision& collision) {
  // A released projectile still has falling set, so dropping onto something neither sticks nor
  // hurts again.
  if (stuck || falling || !collision.transform) return;
  // Touching the shooter's own hierarchy, as at launch, does not count as a hit.
  if (GameObject* s = shooter.get(); s && collision.transform->isChildOf(s->transform())) return;
  stickInto(*collision.transform);
}

void StuckProjectile::stickInto(Transform& hit) {
  stuck = true;
  Vec3 dir{0, 0, 1};
  if (RigidBody* body = getComponent<RigidBody>()) {
    // The flight direction is read while the body is still dynamic; one almost at rest falls back
    // to +Z.
    const Vec3 v = body->velocity();
    if (glm::length(v) > 1e-3f) dir = glm::normalize(v);
    body->setKinematic(true);
  }
  if (auto* box = getComponent<BoxCollider>()) box->setTrigger(true);
  transform().setParent(&hit, true);
  GameObject& obj = hit.gameObject();
  // The reported origin of the hit is one unit back along the flight.
  const Vec3 from = transform().position() - dir;
  Transform* attacker = shooter ? &shooter->transform() : nullptr;
  bool landed = false;
  // The hit location is tried first, on the struck object alone; the other two are sought through
  // its parents. The else chain charges a hit once.
  if (auto* part = obj.getComponent<BodyPartDamageReceiver>()) {
    // A hit location wakes its character before it reacts.
    if (Transform* parent = hit.parent()) {
      if (auto* npc = parent->gameObject().getComponent<NpcController>()) npc->setEnabled(true);
    }
    part->ApplyDamage(damage, dir, from, attacker, firedByPlayer, false);
    landed = true;
  } else if (auto* ch = obj.getComponentInParent<CharacterDamageReceiver>()) {
    ch->ApplyDamage(damage, dir, from, attacker, firedByPlayer, false, nullptr, 0.0f);
    landed = true;
  } else if (auto* b = obj.getComponentInParent<BreakableDamageReceiver>()) {
    b->ApplyDamage(damage);
    landed = true;
  }
  if (landed && firedByPlayer && shooter) {
    if (auto* p = shooter->getComponentInParent<PlayerDamageReceiver>()) p->UpdateHitTime();
  }
}

void StuckProjectile::Release() {
  transform().setParent(nullptr, true);
  if (RigidBody* body = getComponent<RigidBody>()) body->setKinematic(false);
  if (auto* box = getComponent<BoxCollider>()) box->setTrigger(false);
  gameObject().setTag("Usable");
  falling = true;
  stuck = false;
}

void StuckProjectile::PickUpItem(GameObject&) {
  if (!falling) return;
  world().destroy(gameObject());
}

}  // namespace ah
