/*
 * Passes harm from trigger volumes to whichever receiver the touching object carries, relays hits
 * on a lean collider to the player, and shifts the world back towards the origin. A volume acts on
 * entry for the killing kinds and on each stay call for the damage kind. The three components
 * share no state.
 */
#include "kits/fps/DamageVolume.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/Walker.h"

namespace ah {

AH_REFLECT(DamageVolume) {
  t.field(AH_FIELD(kind));
  t.field(AH_FIELD(damagePerSecond));
  t.field(AH_FIELD(hurtsPlayer));
}

AH_REFLECT(LeanCollider) {
  t.field(AH_FIELD(follow));
  t.field(AH_FIELD(playerObj));
  t.field(AH_FIELD(offset));
}

AH_REFLECT(WorldRecenter) { t.field(AH_FIELD(threshold)); }

void DamageVolume::onTriggerEnter(Collider& other) {
  if (kind == Kind::Damage || !hurtsPlayer) return;
  if (auto* p = other.gameObject().getComponentInParent<PlayerDamageReceiver>())
    p->ApplyDamage(kKillDamage, nullptr, false);
}

void DamageVolume::onTriggerStay(Collider& other) {
  if (kind != Kind::Damage) return;
  // Stay runs once a physics step for each collider inside.
  const float d = damagePerSecond * Time::fixedDeltaTime();
  GameObject& o = other.gameObject();
  if (auto* br = o.getComponentInParent<BreakableDamageReceiver>()) {
    br->ApplyDamage(d);
  } else if (auto* part = o.getComponent<BodyPartDamageReceiver>()) {
    part->ApplyDamage(d, Vec3(0, 1, 0), transform().position(), nullptr, false, false);
  } else if (auto* ch = o.getComponentInParent<CharacterDamageReceiver>()) {
    ch->ApplyDamage(d, Vec3(0, 1, 0), transform().position(), nullptr, false, false, nullptr, 0.0f);
  } else if (auto* p = o.getComponentInParent<PlayerDamageReceiver>(); p && hurtsPlayer) {
    p->ApplyDamage(d, nullptr, false);
  }
}

PlayerDamageReceiver* LeanCollider::player() const {
  GameObject* p = playerObj.get();
  if (!p) {
    if (auto* cam = CameraController::main()) p = cam->playerObj.get();
  }
  if (!p) return nullptr;
  for (auto* r : p->getComponents<PlayerDamageReceiver>()) {
    // This class is a player receiver too, so if it sits on the player's object it must skip
    // itself; forwarding to itself would recurse without end.
    if (r != this) return r;
  }
  return nullptr;
}

void LeanCollider::ApplyDamage(float damage, Transform*, bool) {
  if (auto* p = player()) p->ApplyDamage(damage, nullptr, false);
}

void LeanCollider::UpdateHitTime() {
  if (auto* p = player()) p->UpdateHitTime();
}

void LeanCollider::lateUpdate() {
  if (follow) transform().setPositionAndRotation(follow->transformPoint(offset), follow->rotation());
}

void WorldRecenter::lateUpdate() {
  if (threshold <= 0.0f) return;
  const Vec3 p = transform().position();
  if (glm::length(Vec3(p.x, 0, p.z)) < threshold) return;
  // Height is left alone: from (1200, 5, -300) the shift is (-1200, 0, 300). Moving only the roots
  // carries their children along once.
  const Vec3 shift(-p.x, 0, -p.z);
  for (Transform* root : world().roots()) {
    if (root->gameObject().keptAcrossLoads()) continue;
    root->setPosition(root->position() + shift);
  }
  // Physics must learn the new positions now, or queries could still meet colliders at the old
  // ones.
  Physics::syncTransforms();
}

}  // namespace ah
