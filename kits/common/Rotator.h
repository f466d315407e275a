#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Turns its object at a steady rate (fans, ceiling lamps swinging, pickups showing off).
class Rotator : public Behaviour {
  AH_COMPONENT(Rotator, Behaviour)

 public:
  Vec3 degreesPerSecond{0, 90, 0};
  bool worldSpace = false;

  void update() override;
};

}  // namespace ah
