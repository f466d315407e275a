#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameObject;

// On a level-select screen: hides the lock cover of every level the player has unlocked.
// Cover K of map m sits over level 10 m + K + 1.
class Levels final : public Behaviour {
  AH_COMPONENT(Levels, Behaviour)

 public:
  Ref<GameObject> Button00, Button01, Button02, Button03, Button04;
  Ref<GameObject> Button05, Button06, Button07, Button08, Button09;

  void update() override;

  Ref<GameObject>& cover(int k);
};

}  // namespace ah
