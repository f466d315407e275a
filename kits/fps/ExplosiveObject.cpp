/*
 * Sets off a one-time blast on request, on enable, or once damage has used up the hit points. The
 * blast spawns its effect and sound as separate objects, then goes through the colliders inside
 * the radius, scaling damage and push by distance. For each collider it looks for a player, a hit
 * location, a character and a breakable, in that order, and separately for a rigid body to throw.
 */
#include "kits/fps/ExplosiveObject.h"

#include <algorithm>
#include <unordered_set>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"

namespace ah {

AH_REFLECT(ExplosiveObject) {
  t.field(AH_FIELD(radius));
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(force));
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(explodeOnEnable));
  t.field(AH_FIELD(destroyOnExplode));
  t.field(AH_FIELD(effect));
  t.field(AH_FIELD(sound));
  t.method("Explode", &ExplosiveObject::Explode);
}

void ExplosiveObject::onEnable() {
  if (explodeOnEnable) Explode();
}

void ExplosiveObject::ApplyDamage(float amount) {
  if (exploded_) return;
  hitPoints -= amount;
  if (hitPoints <= 0) Explode();
}

void ExplosiveObject::Explode() {
  if (exploded_) return;
  // Set before anything is hurt, because a neighbouring barrel set off by this blast can damage
  // this one in turn; the flag ends that loop.
  exploded_ = true;
  const Vec3 centre = transform().position();
  if (GameObject* fx = effect.get()) {
    if (GameObject* copy = world().instantiate(*fx, centre, Quat{1, 0, 0, 0})) copy->setActive(true);
  }
  if (sound) {
    // The blast outlives the barrel: its sound plays from an object of its own.
    GameObject& voice = world().createObject("Explosion Sound");
    voice.transform().setPosition(centre);
    auto& src = voice.addComponent<AudioSource>();
    src.spatialBlend = 1.0f;
    src.playOneShot(sound);
    world().destroy(voice, static_cast<float>(sound->length()) + 0.1f);
  }
  // The query must see objects where their transforms stand now, not where physics last had them.
  Physics::syncTransforms();
  std::unordered_set<const void*> done;  // one hit per receiver, however many colliders it has
  for (Collider* c : Physics::overlapSphere(centre, radius)) {
    GameObject& obj = c->gameObject();
    if (&obj == &gameObject() || obj.transform().isChildOf(transform())) continue;
    const Vec3 at = c->transform().position();
    const float dist = glm::distance(at, centre);
    // Measured to the collider's position, not its nearest surface, so a large collider can
    // overlap with its origin outside the radius; the clamp then gives 0. With radius 6 and damage
    // 120, a distance of 3 gives 0.5, so 60 damage.
    const float share = std::clamp(1.0f - dist / radius, 0.0f, 1.0f);
    // At the very centre there is no direction to normalise, so the push goes up.
    const Vec3 dir = dist > 1e-4f ? (at - centre) / dist : kUp;
    if (auto* p = obj.getComponentInParent<PlayerDamageReceiver>(); p && done.insert(p).second) {
      p->ApplyDamage(damage * share, nullptr, false);
    } else if (auto* part = obj.getComponent<BodyPartDamageReceiver>(); part && done.insert(part).second) {
      part->ApplyDamage(damage * share, dir, centre, nullptr, false, true);
    } else if (auto* ch = obj.getComponentInParent<CharacterDamageReceiver>(); ch && done.insert(ch).second) {
      ch->ApplyDamage(damage * share, dir, centre, nullptr, false, true, nullptr, force);
    } else if (auto* b = obj.getComponentInParent<BreakableDamageReceiver>(); b && done.insert(b).second) {
      b->ApplyDamage(damage * share);
    }
    if (RigidBody* body = obj.getComponentInParent<RigidBody>(); body && !body->isKinematic() && done.insert(body).second) {
      body->addForce(dir * force * share, ForceMode::VelocityChange);
    }
  }
  if (destroyOnExplode) world().destroy(gameObject());
}

}  // namespace ah
