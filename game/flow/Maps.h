#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace ah {

class GameObject;

// On the map menu: the lock covers that come off once 30 levels are open, and the easy
// option's "on" and "off" marks.
class Maps final : public Behaviour {
  AH_COMPONENT(Maps, Behaviour)

 public:
  Ref<GameObject> UnlockNonstopmode;
  Ref<GameObject> battleroyale;
  Ref<GameObject> Easycheck;   // shown while "Easy" is 1
  Ref<GameObject> Easycheck2;  // shown otherwise

  void update() override;
};

}  // namespace ah
