#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Puts its object (a page to find) at one of three fixed places, drawn when the level starts.
class pageposition : public Behaviour {
  AH_COMPONENT(pageposition, Behaviour)

 public:
  void start() override;
};

}  // namespace ah
