#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

// Near the kid: the player's sensor ("Player1") entering shows a hint for ten seconds and a
// marker for good.
class kidinfo : public Behaviour {
  AH_COMPONENT(kidinfo, Behaviour)

 public:
  Ref<GameObject> info;
  Ref<GameObject> signal;

  void onTriggerEnter(Collider& other) override;

 private:
  Sequence kidinfooff();
};

}  // namespace ah
