#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Collider;

// A trigger that unlocks a DoorScript door when the player walks into it, then removes
// itself. The door opens on its next use.
class KeyScript : public Behaviour {
  AH_COMPONENT(KeyScript, Behaviour)

 public:
  std::string PlayerTag = "Player";
  Ref<GameObject> Door;

  void onTriggerEnter(Collider& other) override;
};

}  // namespace ah
