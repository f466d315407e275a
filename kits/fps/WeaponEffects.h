#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class Weapon;
class DecalPool;

// What an impact did, for tests and the game's hook.
struct ImpactResult {
  std::string tag;
  std::string effect;  // "dirt", "metal", "wood", "water", "stone", "flesh"
  std::shared_ptr<AudioClip> sound;
  bool markLeft = false;
};

// On the weapon object: runs once per weapon impact with the hit collider's tag. It picks the
// particle burst and sound by surface, leaves a bullet mark from the decal pool on walls, and
// never on characters: "Slender" and "kid" take the flesh effect and go to the game's hook;
// "Brian" wakes the character's NPC controller, sends it "hitbrian" and shows the dirt effect
// with the first melee flesh sound.
class WeaponEffects : public Behaviour {
  AH_COMPONENT(WeaponEffects, Behaviour)

 public:
  std::vector<std::shared_ptr<AudioClip>> dirtImpacts, metalImpacts, woodImpacts, waterImpacts,
      stoneImpacts, fleshImpacts, fleshMeleeImpacts;
  float impactVolume = 0.9f;
  int particlesPerImpact = 12;
  bool leaveMarks = true;

  // One impact of `weapon` (may be null) at the hit.
  ImpactResult Impact(const RaycastHit& hit, Weapon* weapon, bool melee);

  // The effect name for a surface tag.
  static std::string effectFor(const std::string& tag);

  // The weapon effects of the current world's player, through the main camera's controller.
  static WeaponEffects* find(World& world);

 protected:
  // The game's rule for tagged surfaces ("Slender", "kid"); called after the kit's effect.
  virtual void onTaggedImpact(const std::string& /*tag*/, const RaycastHit& /*hit*/, Weapon* /*weapon*/) {}

 private:
  void burst(const std::string& effect, Vec3 point, Vec3 normal);
  std::shared_ptr<AudioClip> pick(const std::vector<std::shared_ptr<AudioClip>>& clips);
  const std::vector<std::shared_ptr<AudioClip>>& soundsFor(const std::string& effect, bool melee) const;
  size_t roll_ = 0;
  struct Burst {
    std::string effect;
    Ref<GameObject> emitter;
  };
  std::vector<Burst> bursts_;
  Ref<DecalPool> pool_;
};

}  // namespace ah
