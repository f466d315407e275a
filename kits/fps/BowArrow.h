#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// The bow's arrow: flies with its rigid body, and on its first contact sticks where it hit
// (parented, kinematic, its collider a trigger) and deals its damage through the contract.
// Once stuck it can be picked up again ("PickUpItem" gives the bow one arrow back).
class BowArrow : public Behaviour {
  AH_COMPONENT(BowArrow, Behaviour)

 public:
  float damage = 60.0f;
  float lifeSeconds = 30.0f;
  std::shared_ptr<AudioClip> hitSound;
  bool stuck = false;
  bool falling = false;

  void Launch(float weaponDamage);
  void PickUpItem();
  void onCollisionEnter(const Collision& c) override;
  void fixedUpdate() override;

 private:
  Vec3 lastPos_{0.0f};
  bool flying_ = false;
  void stickAt(class Collider* hit, Vec3 point, Vec3 dir);
};

}  // namespace ah
