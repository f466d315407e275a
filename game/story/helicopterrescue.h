#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

// The rope under the rescue helicopter (a zone named "helicopterrope"): the player touching it
// brings the creature into play, then the rope is gone.
class helicopterrescue : public Behaviour {
  AH_COMPONENT(helicopterrescue, Behaviour)

 public:
  Ref<GameObject> Creature;

  void onTriggerEnter(Collider& other) override;
  void Eventsnumber();

 private:
  Sequence retard();
};

}  // namespace ah
