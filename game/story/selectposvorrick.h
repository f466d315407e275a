#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class FPSPlayer;

// One of a pair of zones that send the monster to a reset place: walking into the active one
// asks for its reset and makes the other zone the active one.
class selectposvorrick : public Behaviour {
  AH_COMPONENT(selectposvorrick, Behaviour)

 public:
  bool reset1 = false;
  bool reset2 = false;
  Ref<GameObject> reset1obj;
  Ref<GameObject> reset2obj;
  Ref<FPSPlayer> FPSPlayerComponent;  // found
  Ref<Transform> mainCamTransform;    // found
  Ref<GameObject> playerObj;          // found

  void start() override;
  void onTriggerEnter(Collider& other) override;
};

}  // namespace ah
