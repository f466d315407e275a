/*
 * Turns one raycast hit into impact feedback: a particle burst, a positional sound and, on fixed
 * surfaces, a decal. Impact is the entry point; it reduces the collider's tag and damage receivers
 * to an effect name, and that string then selects the clip list and the particle emitter and helps
 * decide whether a mark is left. Emitters and the decal pool are obtained on first use and kept
 * for later hits. One counter serves all the clip lists, so the clip chosen depends on earlier
 * picks from any of them.
 */
#include "kits/fps/WeaponEffects.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleEmitter.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/DamageReceivers.h"
#include "kits/fps/DecalPool.h"
#include "kits/fps/PositionalSoundPlayer.h"
#include "kits/fps/Weapon.h"

namespace ah {

AH_REFLECT(WeaponEffects) {
  t.field(AH_FIELD(dirtImpacts));
  t.field(AH_FIELD(metalImpacts));
  t.field(AH_FIELD(woodImpacts));
  t.field(AH_FIELD(waterImpacts));
  t.field(AH_FIELD(stoneImpacts));
  t.field(AH_FIELD(fleshImpacts));
  t.field(AH_FIELD(fleshMeleeImpacts));
  t.field(AH_FIELD(impactVolume));
  t.field(AH_FIELD(particlesPerImpact));
  t.field(AH_FIELD(leaveMarks));
}

// The world argument is ignored: the search starts at the main camera's controller, so the result
// is null until that exists and has a weapon object.
WeaponEffects* WeaponEffects::find(World& world) {
  (void)world;
  auto* cam = CameraController::main();
  if (!cam || !cam->weaponObj) return nullptr;
  return cam->weaponObj->getComponentInChildren<WeaponEffects>(true);
}

// Tags must match exactly, including case. An unlisted tag such as "Concrete" falls through to
// "dirt", so the result is never empty.
std::string WeaponEffects::effectFor(const std::string& tag) {
  if (tag == "Metal") return "metal";
  if (tag == "Wood") return "wood";
  if (tag == "Water") return "water";
  if (tag == "Stone") return "stone";
  if (tag == "Slender" || tag == "kid" || tag == "NPC" || tag == "Player") return "flesh";
  return "dirt";
}

const std::vector<std::shared_ptr<AudioClip>>& WeaponEffects::soundsFor(const std::string& effect,
                                                                        bool melee) const {
  if (effect == "metal") return metalImpacts;
  if (effect == "wood") return woodImpacts;
  if (effect == "water") return waterImpacts;
  if (effect == "stone") return stoneImpacts;
  // The condition groups as (melee and list not empty), so a melee hit with no melee clips falls
  // back to the ordinary flesh list.
  if (effect == "flesh") return melee && !fleshMeleeImpacts.empty() ? fleshMeleeImpacts : fleshImpacts;
  return dirtImpacts;
}

std::shared_ptr<AudioClip> WeaponEffects::pick(const std::vector<std::shared_ptr<AudioClip>>& clips) {
  if (clips.empty()) return nullptr;
  // Clips take turns instead of being random: with three clips and roll_ at 4, index 1 is returned
  // and roll_ becomes 5. The empty check above keeps the modulo from dividing by zero.
  return clips[roll_++ % clips.size()];
}

ImpactResult WeaponEffects::Impact(const RaycastHit& hit, Weapon* weapon, bool melee) {
  ImpactResult r;
  if (!hit.collider) return r;
  GameObject& target = hit.collider->gameObject();
  r.tag = target.tag();
  bool character = target.getComponent<BodyPartDamageReceiver>() ||
                   target.getComponentInParent<CharacterDamageReceiver>();

  if (r.tag == "Brian") {
    // A hit wakes the character before its flinch.
    if (Transform* parent = target.transform().parent()) {
      // Found by name, so this code needs no NpcController type; the cast to Behaviour gives
      // access to setEnabled.
      if (auto* npc = dynamic_cast<Behaviour*>(parent->gameObject().getComponent("NpcController")))
        npc->setEnabled(true);
    }
    target.sendMessage("hitbrian");
    r.effect = "dirt";
    // Bypasses pick(), so this is the first clip each time and roll_ does not advance.
    r.sound = fleshMeleeImpacts.empty() ? nullptr : fleshMeleeImpacts.front();
    character = true;
  } else if (r.tag == "Slender" || r.tag == "kid") {
    r.effect = "flesh";
    r.sound = pick(soundsFor(r.effect, melee));
    character = true;
  } else {
    // A damage receiver outranks the tag: a "Metal" part below a CharacterDamageReceiver still
    // gets the flesh effect.
    r.effect = character ? "flesh" : effectFor(r.tag);
    r.sound = pick(soundsFor(r.effect, melee));
  }

  burst(r.effect, hit.point, hit.normal);
  if (r.sound)
    PositionalSoundPlayer::PlayClipAt(world(), r.sound, hit.point, impactVolume, 1.0f, 1.0f, 1.0f, 60.0f);
  // Marks go on walls and props that stay put, never on characters.
  const bool moving = hit.rigidbody && !hit.rigidbody->isKinematic();
  // A collider with no rigidbody, or with a kinematic one, counts as fixed and can take a mark.
  if (leaveMarks && !melee && !character && !moving && r.effect != "water") {
    if (!pool_) pool_ = Ref<DecalPool>(&DecalPool::instance(world()));
    r.markLeft = pool_->place(hit.point, hit.normal, hit.transform) != nullptr;
  }
  // The weapon is passed on unchecked, so an override of the hook must cope with null.
  if (r.tag == "Slender" || r.tag == "kid") onTaggedImpact(r.tag, hit, weapon);
  return r;
}

void WeaponEffects::burst(const std::string& effect, Vec3 point, Vec3 normal) {
  if (particlesPerImpact <= 0) return;
  GameObject* e = nullptr;
  for (auto& b : bursts_) {
    // An entry whose emitter reference is empty is passed over, which leads to a new emitter being
    // made for that effect.
    if (b.effect == effect && b.emitter) e = b.emitter.get();
  }
  if (!e) {
    // One emitter per surface kind, moved to each impact: particles live in world space.
    GameObject& o = world().createObject("Impact " + effect);
    auto& p = o.addComponent<ParticleEmitter>();
    p.playOnAwake = false;
    p.emission = false;
    p.lifetime = effect == "water" ? 0.7f : 0.45f;
    p.startSpeed = effect == "water" ? 3.0f : 2.5f;
    p.startSize = effect == "flesh" ? 0.06f : 0.04f;
    p.gravity = 0.8f;
    p.coneAngle = 35.0f;
    // At the default 12 particles per impact, 200 leaves room for 16 full bursts alive at once.
    p.maxParticles = 200;
    Color c{0.45f, 0.38f, 0.3f, 1.0f};
    if (effect == "metal") c = {1.0f, 0.8f, 0.4f, 1.0f};
    if (effect == "wood") c = {0.55f, 0.4f, 0.25f, 1.0f};
    if (effect == "water") c = {0.7f, 0.8f, 0.95f, 1.0f};
    if (effect == "stone") c = {0.6f, 0.6f, 0.6f, 1.0f};
    if (effect == "flesh") c = {0.5f, 0.02f, 0.02f, 1.0f};
    p.startColor = c;
    p.material = Material::create("Unlit", "impact " + effect);
    if (p.material) p.material->setColor(c);
    bursts_.push_back({effect, Ref<GameObject>(&o)});
    e = &o;
  }
  // Normalising a zero-length normal would divide by zero, so straight up stands in for it.
  const Vec3 n = glm::length(normal) > 1e-5f ? glm::normalize(normal) : Vec3(0, 1, 0);
  // Pitch and yaw are derived from the normal: (0, 1, 0) gives pitch -90 and yaw 0, while (1, 0,
  // 0) gives pitch 0 and yaw 90. The clamp stops a rounding error just past 1 from making asin
  // return NaN. The 0.02 offset lifts the emitter off the surface.
  e->transform().setPositionAndRotation(
      point + n * 0.02f, quatFromEuler({-glm::degrees(std::asin(std::clamp(n.y, -1.0f, 1.0f))),
                                         glm::degrees(std::atan2(n.x, n.z)), 0.0f}));
  if (auto* p = e->getComponent<ParticleEmitter>()) p->burst(particlesPerImpact);
}

}  // namespace ah
