#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

// A panel's button that takes presses only a second after it appears, so a tap meant for what
// was there before does not press it.
class activatenext : public Behaviour {
  AH_COMPONENT(activatenext, Behaviour)

 public:
  void onEnable() override;

 private:
  Sequence delay();
};

}  // namespace ah
