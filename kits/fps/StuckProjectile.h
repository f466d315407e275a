#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

struct Collision;

// An arrow or a bolt: flies on its rigid body, and on its first hit sticks into what it struck
// (parented to it, kinematic, its box collider a trigger) and damages it. Released again
// (`falling`, tagged "Usable": a dead character lets go of it) it drops as a loose body that
// the player can pick up.
class StuckProjectile : public Behaviour {
  AH_COMPONENT(StuckProjectile, Behaviour)

 public:
  float damage = 40.0f;
  bool firedByPlayer = true;
  bool stuck = false;
  bool falling = false;
  Ref<GameObject> shooter;

  void Release();
  void PickUpItem(GameObject& player);

  void onCollisionEnter(const Collision& collision) override;

 private:
  void stickInto(Transform& hit);
};

}  // namespace ah
