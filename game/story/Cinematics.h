#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Sequence.h"

namespace ah {

// The crash: run when its object appears. The player's controls are taken for a little over ten
// seconds while the helicopter comes down in slow motion and the barricade blows; afterwards the
// creature on this object follows the player as faction 4.
class Cinematics : public Behaviour {
  AH_COMPONENT(Cinematics, Behaviour)

 public:
  Ref<GameObject> wallfire;
  Ref<GameObject> cinematicgolem;
  Ref<GameObject> Helicopter;
  Ref<GameObject> barricadegolem;
  Ref<GameObject> controls;   // carries the player's input controller
  Ref<GameObject> FPSCamera;  // carries the player mover
  Ref<GameObject> Controlcanvas;

  static constexpr float kBulletTime = 6.0f;

  void onEnable() override;

 private:
  Sequence retard();
  void setControls(bool on);
  void setMover(bool on);
};

}  // namespace ah
