/*
 * Carries an arrow from launch to its single hit, then to its pickup. Launch records the starting
 * point and a lifetime; fixedUpdate casts along the path flown since the last step, and
 * onCollisionEnter covers contacts that physics reports first. Both lead to stickAt, which ends
 * the flight, fixes the arrow to what it struck and passes the damage to the receiver found there.
 * The flying_ and stuck flags keep these paths from dealing damage twice.
 */
#include "kits/fps/BowArrow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/PositionalSoundPlayer.h"
#include "kits/fps/Weapon.h"
#include "kits/fps/WeaponEffects.h"
#include "kits/fps/WeaponInventory.h"

namespace ah {

AH_REFLECT(BowArrow) {
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(lifeSeconds));
  t.field(AH_FIELD(hitSound));
  t.field(AH_FIELD(stuck));
  t.field(AH_FIELD(falling));
  t.method("Launch", &BowArrow::Launch);
  t.method("PickUpItem", &BowArrow::PickUpItem);
}

void BowArrow::Launch(float weaponDamage) {
  damage = weaponDamage;
  flying_ = true;
  stuck = false;
  // The first sweep starts here; without this it would run from the position left in lastPos_, the
  // world origin on a new arrow.
  lastPos_ = transform().position();
  world().destroy(gameObject(), lifeSeconds);
}

void BowArrow::fixedUpdate() {
  if (!flying_ || stuck) return;
  // Swept: an arrow crosses a thin wall within one step, so the path is cast, not touched.
  const Vec3 now = transform().position();
  const Vec3 d = now - lastPos_;
  const float len = glm::length(d);
  if (len > 1e-4f) {
    RaycastHit hit;
    // Layers 8 and 2 are left out of the cast.
    const int mask = ~((1 << 8) | (1 << 2));
    // The cast reaches 0.4 past the current position: after a 1.5 m step it covers 1.9 m.
    if (Physics::raycast(lastPos_, d / len, hit, len + 0.4f, mask)) {
      stickAt(hit.collider, hit.point, d / len);
      return;
    }
    // Turns the arrow along its path. Moving by (1, 1, 0) gives a pitch of -45 and a yaw of 90
    // degrees; the clamp keeps rounding from handing asin a value beyond 1.
    transform().setRotation(quatFromEuler({-glm::degrees(std::asin(std::clamp(d.y / len, -1.0f, 1.0f))),
                                           glm::degrees(std::atan2(d.x, d.z)), 0.0f}));
  }
  lastPos_ = now;
}

void BowArrow::onCollisionEnter(const Collision& c) {
  if (!flying_ || stuck || !c.collider) return;
  const Vec3 p = c.contacts.empty() ? transform().position() : c.contacts.front().point;
  stickAt(c.collider, p, transform().forward());
}

void BowArrow::stickAt(Collider* hit, Vec3 point, Vec3 dir) {
  stuck = true;
  flying_ = false;
  if (auto* body = getComponent<RigidBody>()) {
    body->setVelocity(Vec3(0.0f));
    body->setKinematic(true);
  }
  if (auto* col = getComponent<Collider>()) col->setTrigger(true);
  transform().setPosition(point - dir * 0.25f);
  if (!hit) return;
  transform().setParent(&hit->transform(), true);
  GameObject& o = hit->gameObject();
  Transform* player = nullptr;
  if (auto* cam = CameraController::main(); cam && cam->playerObj) player = &cam->playerObj->transform();
  bool landed = true;
  // The part comes before the whole character, because the parent search below could match the
  // same hit and lose the part's own handling.
  if (auto* part = o.getComponent<BodyPartDamageReceiver>()) {
    if (Transform* parent = o.transform().parent()) {
      if (auto* npc = dynamic_cast<Behaviour*>(parent->gameObject().getComponent("NpcController")))
        npc->setEnabled(true);
    }
    o.sendMessage("hitbrian");
    // The attacker position passed is a point one unit back along the flight, not where the player
    // stands.
    part->ApplyDamage(damage, dir, point - dir, player, true, false);
  } else if (auto* ch = o.getComponentInParent<CharacterDamageReceiver>()) {
    ch->ApplyDamage(damage, dir, point - dir, player, true, false, hit->attachedRigidbody(), 2.0f);
  } else if (auto* br = o.getComponentInParent<BreakableDamageReceiver>()) {
    br->ApplyDamage(damage);
  } else {
    landed = false;
  }
  if (landed && player) {
    if (auto* p = player->gameObject().getComponent<PlayerDamageReceiver>()) p->UpdateHitTime();
  }
  if (hitSound && landed) PositionalSoundPlayer::PlayClipAt(world(), hitSound, point, 1.0f, 1.0f, 1.0f, 1.0f, 40.0f);
}

void BowArrow::PickUpItem() {
  if (!stuck && !falling) return;
  if (WeaponInventory* inv = WeaponInventory::ofPlayer()) {
    // One arrow goes to the first owned projectile weapon in the order, capped at its maxAmmo.
    for (const auto& w : inv->weaponOrder) {
      if (w && w->kind == WeaponKind::Projectile && w->owned) {
        w->ammo = std::min(w->maxAmmo, w->ammo + 1);
        break;
      }
    }
  }
  world().destroy(gameObject());
}

}  // namespace ah
