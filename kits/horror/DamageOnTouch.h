#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Lets a press on its object hurt it: each "OnTouchDown" or "OnCustomMouseDown" from the touch
// manager becomes "ApplyDamage" with `damage`, sent to the object itself, so whatever takes
// damage there (a breakable prop) answers.
class DamageOnTouch : public Behaviour {
  AH_COMPONENT(DamageOnTouch, Behaviour)

 public:
  float damage = 50.0f;

  void OnTouchDown();
  void OnCustomMouseDown();
};

}  // namespace ah
