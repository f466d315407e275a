#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class AudioSource;
class MeshRenderer;

// A character's blow or shot. One attack is one ray from the character's eyes (or the muzzle)
// towards the target, at most once per `attackInterval`; what it hits takes the damage through
// the receiver it carries. Colliders on layers 20 and 11 are looked through (the character's
// own trigger volumes and the ignore-by-design layer).
class NpcAttack : public Behaviour {
  AH_COMPONENT(NpcAttack, Behaviour)

 public:
  float damage = 10.0f;
  bool melee = true;
  float range = 2.0f;
  float attackInterval = 1.2f;
  float attackDuration = 0.6f;  // how long the attack pose holds
  float spread = 0.0f;          // degrees off the aim, shots only
  float eyeHeight = 1.5f;
  float targetHeight = 1.3f;
  Ref<MeshRenderer> muzzleFlash;
  float muzzleFlashTime = 0.05f;
  Ref<AudioSource> source;
  std::shared_ptr<AudioClip> attackSound;

  // Strikes or fires at `target` if the timing allows; true when it did.
  bool Attack(GameObject& target);
  double lastAttackTime() const { return lastAttack_; }

  void awake() override;
  void update() override;
  void onDisable() override;

 protected:
  // Every solid hit of an attack ray, after the player's impact effects and before damage:
  // the game's rules.
  virtual void onHit(const RaycastHit&) {}

 private:
  void deal(const RaycastHit& hit, const Vec3& dir, const Vec3& origin);
  double lastAttack_ = -1e9;
  double flashUntil_ = 0;
};

}  // namespace ah
