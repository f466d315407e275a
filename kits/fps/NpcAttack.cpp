/*
 * Carries out a character's attack as one ray cast, rate-limited by attackInterval, and hands the
 * damage to a single receiver. Attack picks the direction, plays sound and flash, walks the sorted
 * hits to the first one that counts and passes it to deal, which chooses the receiver. The flash
 * is switched on in Attack and off in update once flashUntil_ has passed, so the component has to
 * stay enabled for it to end by itself.
 */
#include "kits/fps/NpcAttack.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/HitLocations.h"
#include "kits/fps/WeaponEffects.h"

namespace ah {

AH_REFLECT(NpcAttack) {
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(melee));
  t.field(AH_FIELD(range));
  t.field(AH_FIELD(attackInterval));
  t.field(AH_FIELD(attackDuration));
  t.field(AH_FIELD(spread));
  t.field(AH_FIELD(eyeHeight));
  t.field(AH_FIELD(targetHeight));
  t.field(AH_FIELD(muzzleFlash));
  t.field(AH_FIELD(muzzleFlashTime));
  t.field(AH_FIELD(source));
  t.field(AH_FIELD(attackSound));
}

namespace {
// Bits 20, 11 and 2 are taken out of the ray's layer mask, so colliders on those layers neither
// stop an attack nor receive it.
constexpr int kLookedThrough = (1 << 20) | (1 << 11) | (1 << 2);
}

void NpcAttack::awake() {
  if (!source) source = gameObject().getComponent<AudioSource>();
  if (MeshRenderer* flash = muzzleFlash.get()) flash->setEnabled(false);
}

void NpcAttack::update() {
  if (MeshRenderer* flash = muzzleFlash.get(); flash && flash->enabled() && Time::time() >= flashUntil_) {
    flash->setEnabled(false);
  }
}

// update no longer runs once disabled, so a flash still lit is put out here.
void NpcAttack::onDisable() {
  if (MeshRenderer* flash = muzzleFlash.get()) flash->setEnabled(false);
}

// The result means an attack was made, not that it hit: a miss also returns true and uses up the
// interval. With attackInterval 1.2 and an attack at 10.0, calls before 11.2 return false.
bool NpcAttack::Attack(GameObject& target) {
  if (!isActiveAndEnabled()) return false;
  const double now = Time::time();
  if (now - lastAttack_ < attackInterval) return false;
  lastAttack_ = now;
  Transform& root = transform();
  const Vec3 origin = root.position() + kUp * eyeHeight;
  Vec3 aim = target.transform().position() + kUp * targetHeight - origin;
  // Normalising a zero-length vector would give NaNs, so a target right at the eyes is attacked
  // straight ahead.
  if (glm::length(aim) < 1e-4f) aim = root.forward();
  Vec3 dir = glm::normalize(aim);
  if (!melee && spread > 0) {
    Random& r = world().random();
    const Quat off = quatFromEuler({r.range(-spread, spread), r.range(-spread, spread), 0});
    dir = glm::normalize(off * dir);
  }
  if (AudioSource* src = source.get(); src && attackSound) src->playOneShot(attackSound);
  if (!melee) {
    if (MeshRenderer* flash = muzzleFlash.get()) {
      flash->setEnabled(true);
      flashUntil_ = now + muzzleFlashTime;
    }
  }
  // A melee range of 2 gives a 2.5 ray, because range is compared between the two root positions
  // while the ray runs from eye height to target height.
  const float reach = melee ? range + 0.5f : 500.0f;
  auto hits = Physics::raycastAll(origin, dir, reach, kAllLayers & ~kLookedThrough);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& h : hits) {
    // The ray starts within the attacker, so its own colliders must not count as the hit.
    if (!h.transform || h.transform == &root || h.transform->isChildOf(root)) continue;
    if (h.collider && passesToParts(*h.collider)) continue;  // on to the character's parts
    if (WeaponEffects* fx = WeaponEffects::find(world())) fx->Impact(h, nullptr, melee);
    onHit(h);
    deal(h, dir, origin);
    return true;
  }
  // A blow from right up against the target starts inside it, where the ray finds nothing.
  if (melee && glm::distance(target.transform().position(), root.position()) <= range) {
    RaycastHit h;
    h.transform = &target.transform();
    h.point = target.transform().position() + kUp * targetHeight;
    deal(h, dir, origin);
  }
  return true;
}

// Only the first matching receiver takes the damage. The body part is looked for before the whole
// character, so a hit on a part is not also charged to its owner. The hit's transform must not be
// null.
void NpcAttack::deal(const RaycastHit& hit, const Vec3& dir, const Vec3& origin) {
  GameObject& obj = hit.transform->gameObject();
  Transform* attacker = &transform();
  if (auto* p = obj.getComponentInParent<PlayerDamageReceiver>()) {
    p->ApplyDamage(damage, attacker, melee);
  } else if (auto* part = obj.getComponent<BodyPartDamageReceiver>()) {
    part->ApplyDamage(damage, dir, origin, attacker, false, false);
  } else if (auto* ch = obj.getComponentInParent<CharacterDamageReceiver>()) {
    ch->ApplyDamage(damage, dir, origin, attacker, false, false, hit.rigidbody, 0.0f);
  } else if (auto* b = obj.getComponentInParent<BreakableDamageReceiver>()) {
    b->ApplyDamage(damage);
  }
}

}  // namespace ah
