/*
 * Sets off a charge once, by fuse, by damage or by a direct call, and spreads its harm and push
 * over what lies in the radius. Launch and Mine's trigger arm the fuse, update counts it down, and
 * ApplyDamage wears down the hit points; these routes end in Detonate. There a set of receivers
 * already handled limits each target to one hit, however many colliders it has, and the effects go
 * to a separate object.
 */
#include "kits/fps/Explosion.h"

#include <algorithm>
#include <set>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/PositionalSoundPlayer.h"

namespace ah {

AH_REFLECT(Explosion) {
  t.field(AH_FIELD(radius));
  t.field(AH_FIELD(damage));
  t.field(AH_FIELD(force));
  t.field(AH_FIELD(hurtsPlayer));
  t.field(AH_FIELD(byPlayer));
  t.field(AH_FIELD(armed));
  t.field(AH_FIELD(fuseSeconds));
  t.field(AH_FIELD(hitPoints));
  t.field(AH_FIELD(destroyOnDetonate));
  t.field(AH_FIELD(sound));
  t.method("Detonate", &Explosion::Detonate);
  t.method("Launch", &Explosion::Launch);
}

AH_REFLECT(Mine) { t.field(AH_FIELD(delay)); }

void Explosion::onEnable() { fuse_ = fuseSeconds; }

void Explosion::Launch(float weaponDamage) {
  damage = weaponDamage;
  byPlayer = true;
  armed = true;
  // Launching restarts the fuse, so time spent enabled beforehand does not shorten it.
  fuse_ = fuseSeconds;
}

void Explosion::update() {
  if (!armed || detonated) return;
  fuse_ -= Time::deltaTime();
  if (fuse_ <= 0.0f) Detonate();
}

void Explosion::ApplyDamage(float dmg) {
  // A charge that starts with no hit points cannot be set off by damage; above zero, the hit that
  // uses up the last of them detonates it.
  if (hitPoints <= 0.0f || detonated) return;
  hitPoints -= dmg;
  if (hitPoints <= 0.0f) Detonate();
}

void Explosion::Detonate() {
  if (detonated) return;
  // Set before any damage goes out, because a neighbouring charge set off by this blast can damage
  // this one in turn; the flag stops that loop.
  detonated = true;
  const Vec3 at = transform().position();
  Transform* player = nullptr;
  if (auto* cam = CameraController::main(); cam && cam->playerObj) player = &cam->playerObj->transform();

  std::set<const void*> done;
  // The set compares plain addresses, and a base class part may have a different address from the
  // whole object. The cast stores the same pointer that the breakable search below would find.
  done.insert(static_cast<BreakableDamageReceiver*>(this));  // not itself
  for (Collider* c : Physics::overlapSphere(at, radius, kAllLayers, QueryTriggers::Ignore)) {
    GameObject& o = c->gameObject();
    const Vec3 p = c->transform().position();
    const float dist = glm::distance(p, at);
    // Damage falls off in a straight line to zero at the radius: 100 damage with radius 5 gives 60
    // at a distance of 2.
    const float d = damage * std::clamp(1.0f - dist / std::max(0.01f, radius), 0.0f, 1.0f);
    const Vec3 dir = dist > 1e-4f ? (p - at) / dist : Vec3(0, 1, 0);
    if (auto* body = c->attachedRigidbody(); body && !body->isKinematic())
      body->addForceAtPosition(dir * force * (d / std::max(1.0f, damage)) * 10.0f, at, ForceMode::Impulse);
    if (d <= 0.0f) continue;
    if (auto* pl = o.getComponentInParent<PlayerDamageReceiver>()) {
      if (hurtsPlayer && done.insert(pl).second) pl->ApplyDamage(d, nullptr, false);
      // Leaves the player's colliders here even when hurtsPlayer is off, so they never reach the
      // character or breakable branches.
      continue;
    }
    if (auto* part = o.getComponent<BodyPartDamageReceiver>()) {
      // One hit a character, through its nearest part; it wakes before its flinch.
      const void* key = o.getComponentInParent<CharacterDamageReceiver>();
      // A part with no character above it counts as its own target.
      if (!key) key = part;
      if (!done.insert(key).second) continue;
      if (Transform* parent = o.transform().parent()) {
        if (auto* npc = dynamic_cast<Behaviour*>(parent->gameObject().getComponent("NpcController")))
          npc->setEnabled(true);
      }
      o.sendMessage("hitbrian");
      part->ApplyDamage(d, dir, at, byPlayer ? player : nullptr, byPlayer, true);
      continue;
    }
    if (auto* ch = o.getComponentInParent<CharacterDamageReceiver>()) {
      // The key has the same pointer type as in the part branch, so a character already hit
      // through a part is not hit again.
      if (done.insert(ch).second) ch->ApplyDamage(d, dir, at, byPlayer ? player : nullptr, byPlayer, true, c->attachedRigidbody(), force);
      continue;
    }
    if (auto* br = o.getComponentInParent<BreakableDamageReceiver>()) {
      if (done.insert(br).second) br->ApplyDamage(d);
    }
  }
  // The set began with this charge's own entry, so a size of 1 means no receiver was added.
  if (byPlayer && player && done.size() > 1) {
    if (auto* p = player->gameObject().getComponent<PlayerDamageReceiver>()) p->UpdateHitTime();
  }

  // The flash and the sparks outlive the charge.
  GameObject& fx = world().createObject("Blast");
  fx.transform().setPosition(at);
  auto& l = fx.addComponent<Light>();
  l.color = Color{1.0f, 0.7f, 0.35f, 1.0f};
  l.intensity = 4.0f;
  l.range = radius * 2.5f;
  auto& sparks = fx.addComponent<ParticleEmitter>();
  sparks.playOnAwake = false;
  // Continuous emission is off; the sparks come from the single burst below.
  sparks.emission = false;
  sparks.coneAngle = 180.0f;
  sparks.startSpeed = 7.0f;
  sparks.startSize = 0.12f;
  sparks.lifetime = 0.6f;
  sparks.gravity = 0.5f;
  sparks.startColor = Color{1.0f, 0.6f, 0.2f, 1.0f};
  sparks.material = Material::create("Unlit", "blast");
  if (sparks.material) sparks.material->setColor(sparks.startColor);
  sparks.burst(60);
  // Slightly longer than the sparks' 0.6 s lifetime, so they finish before the object goes.
  world().destroy(fx, 0.7f);
  if (sound) PositionalSoundPlayer::PlayClipAt(world(), sound, at, 1.0f, 1.0f, 1.0f, 5.0f, 200.0f);
  if (destroyOnDetonate) world().destroy(gameObject());
}

void Mine::onTriggerEnter(Collider& other) {
  // Once armed, further visitors do not restart the countdown.
  if (detonated || armed) return;
  GameObject& o = other.gameObject();
  const bool character = o.getComponentInParent<CharacterDamageReceiver>() || o.getComponent<BodyPartDamageReceiver>();
  const bool isPlayer = o.getComponentInParent<PlayerDamageReceiver>() != nullptr || o.compareTag("Player");
  // The player sets it off only when the blast may hurt them; characters do so regardless.
  if (!character && !(isPlayer && hurtsPlayer)) return;
  armed = true;
  fuseSeconds = delay;
  // Copies the new fuseSeconds into the running fuse, so it must follow the assignment; otherwise
  // update would count down from the old value.
  onEnable();
}

}  // namespace ah
