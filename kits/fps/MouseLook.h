#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class InputController;

// On the camera rig (the main camera's parent): turns the player body left and right and the
// rig up and down from the input controller's look delta. Yaw and pitch are kept as angles and
// written whole every frame, so the view never drifts or rolls. The sensitivity is stored under
// "senslook" ("inilook" marks it initialised); 0.0 or less reads as unset and gives 3.0.
class MouseLook : public Behaviour {
  AH_COMPONENT(MouseLook, Behaviour)

 public:
  Ref<InputController> input;  // empty: the one on the player body
  Ref<Transform> playerBody;   // turned by yaw; empty: only the rig turns
  float sensitivity = 3.0f;
  float smoothedSensitivity = 3.0f;
  // Degrees per look unit at sensitivity 1.
  float degreesPerUnit = 0.04f;
  float minPitch = -85.0f;
  float maxPitch = 85.0f;
  // 0: raw; higher follows the input over a few milliseconds to hide uneven touch samples.
  float smoothing = 0.0f;
  bool invertY = false;
  // Holds the pointer in a window while looking (released while the game is paused).
  bool lockCursor = true;
  bool deadZoneAiming = false;  // the weapon aims inside a dead zone rather than the centre
  float yaw = 0.0f;
  float pitch = 0.0f;

  static constexpr float kDefaultSensitivity = 3.0f;
  // The stored sensitivity rule, run before the first frame.
  static float initialSensitivity();

  // Looks at a direction at once (the player mover and the hiding places use it).
  void setLook(float yawDegrees, float pitchDegrees);
  // Adds look units as a frame's input would.
  void addLook(Vec2 units);

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;

 private:
  void apply();
  Vec2 smoothed_{0.0f};
};

}  // namespace ah
