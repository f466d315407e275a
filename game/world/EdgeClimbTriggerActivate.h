#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class BoxCollider;

// A trigger that switches on another trigger when anything enters it: the player, a prop or
// a character alike.
class EdgeClimbTriggerActivate : public Behaviour {
  AH_COMPONENT(EdgeClimbTriggerActivate, Behaviour)

 public:
  Ref<BoxCollider> triggerToActivate;

  void onTriggerEnter(Collider& other) override;
};

}  // namespace ah
