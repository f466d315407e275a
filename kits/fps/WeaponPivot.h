#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class InputController;
class Walker;

// Holds the weapon models in front of the camera and moves them with the player: sway that
// trails the look, bob with the steps, the raise into the aim pose and recoil that springs
// back. The weapons sit under pivotChild, whose forward is where they point.
class WeaponPivot : public Behaviour {
  AH_COMPONENT(WeaponPivot, Behaviour)

 public:
  Ref<Transform> pivotChild;   // empty: the first child
  Ref<InputController> input;  // empty: found on the camera controller's player
  Ref<Walker> walker;
  bool deadZoneZooming = false;
  bool deadZoneLooking = false;
  bool swayLeading = false;
  float swayDegreesPerUnit = 0.02f;  // view-model lag per look unit
  float maxSwayDegrees = 4.0f;
  float swaySharpness = 8.0f;        // per second
  float bobAmount = 0.012f;          // metres
  float recoilSharpness = 10.0f;     // per second, back to rest
  Vec3 aimOffset{0.0f};              // added to the rest position at full aim

  // A kick from a shot: metres back and degrees up, springing back to rest.
  void kick(float back, float upDegrees);
  // 0 lowered .. 1 fully aimed (the aiming controller sets it).
  void setAim(float amount) { aim_ = amount; }
  Transform* child() const;

  void start() override;
  void lateUpdate() override;

 private:
  Vec3 restPos_{0.0f};
  Quat restRot_{1, 0, 0, 0};
  Vec2 sway_{0.0f};
  float recoilBack_ = 0.0f, recoilUp_ = 0.0f;
  float bobPhase_ = 0.0f;
  float aim_ = 0.0f;
  bool rested_ = false;
};

}  // namespace ah
