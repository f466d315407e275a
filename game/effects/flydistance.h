#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Makes a character on the navigation mesh seem to fly: its agent's base offset follows 2D
// Perlin noise along its own row `random_`, between the two heights. Without an agent it does
// nothing.
class flydistance : public Behaviour {
  AH_COMPONENT(flydistance, Behaviour)

 public:
  float random_ = 0.0f;
  float minflydistance = -0.05f;
  float maxflydistance = 5.0f;

  void start() override;
  void update() override;
};

}  // namespace ah
