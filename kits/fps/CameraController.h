#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Walker;

// On the main camera. Keeps the camera rig (its parent) at the player's eye height, following
// crouch, landing and head bob, in first or third person, while the rig sits under the parent
// it has in the scene (or none); parked under anything else (a hiding place) it is left alone. It moves only the rig; the camera's
// own local pose is left to the "CameraShake" animation and to hit kicks, which it eases back
// to rest slowly so a kick is seen before it returns.
class CameraController : public Behaviour {
  AH_COMPONENT(CameraController, Behaviour)

 public:
  Ref<GameObject> playerObj;
  Ref<GameObject> weaponObj;        // carries the weapon inventory and impact effects
  Ref<GameObject> weaponCameraObj;  // the weapon camera rig
  Ref<Transform> rig;               // empty: this object's parent
  bool thirdPerson = false;
  float zoomDistance = 0.0f;        // extra third-person distance while zoomed
  float currentDistance = 3.0f;     // third-person distance behind the player
  float eyeHeight = 1.6f;           // above the feet, standing
  float crouchEyeHeight = 0.85f;
  float proneEyeHeight = 0.45f;
  float eyeSharpness = 12.0f;       // how fast the eye follows a height change, per second
  bool headBob = true;
  // A stored switch for the bob (a settings screen's), read every frame; empty: headBob alone.
  std::string headBobKey = "settings.headBob";
  float bobAmount = 0.05f;          // metres up and down at walking speed
  float bobSideways = 0.03f;
  float landingDip = 0.12f;         // metres per 5 m/s of landing speed
  float kickReturn = 4.0f;          // per second, back to rest after a hit kick

  // The controller on the current world's main camera, or null.
  static CameraController* main();

  Walker* walker() const;
  Transform* rigTransform() const;
  // The eye point the rig sits on this frame.
  Vec3 eyePosition() const { return eye_; }

  void start() override;
  void lateUpdate() override;

 private:
  float eyeNow_ = -1.0f;
  float bobPhase_ = 0.0f;
  float bobWeight_ = 0.0f;
  float dip_ = 0.0f, dipSpeed_ = 0.0f;
  bool wasGrounded_ = true;
  float lastFallSpeed_ = 0.0f;
  Vec3 eye_{0.0f};
  Quat restLocal_{1, 0, 0, 0};
  Ref<Transform> homeParent_;  // the rig's parent in the scene (often none)
  bool homed_ = false;
};

}  // namespace ah
