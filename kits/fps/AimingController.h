#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class InputController;
class WeaponInventory;
class Camera;

enum class ZoomMode { Hold, Toggle, Both };
inline constexpr std::array<const char*, 3> enumNames(ZoomMode) { return {"hold", "toggle", "both"}; }

// On the player object: raises the weapon to aim (or into the block pose) while zoomed and
// lowers it otherwise, narrows the camera's field of view, and reports the reload. Zoomed comes
// from the game's player when it has one (PlayerHooks), else from the zoom press by zoomMode:
// hold aims while held; toggle flips on each press; both flips on a tap and aims while a press
// is held longer than zoomDelay().
class AimingController : public Behaviour {
  AH_COMPONENT(AimingController, Behaviour)

 public:
  Ref<InputController> input;      // empty: the one on this object
  Ref<WeaponInventory> inventory;  // empty: found through the main camera's controller
  Ref<Camera> camera;              // empty: the main camera
  ZoomMode zoomMode = ZoomMode::Both;
  bool zoomed = false;
  bool reloading = false;
  // The unzoomed field of view: the camera's own at start, and again whenever something else
  // (a settings screen) changes it.
  float normalFov = 65.0f;
  float fovSharpness = 12.0f;  // per second
  float aimAmount = 0.0f;      // 0 lowered .. 1 raised, eased

  // hold 0, toggle 999, both 0.4: how long a press must be held to count as holding.
  float zoomDelay() const;
  // The kit's own zoom rule for one frame (used when no game player decides).
  static bool nextZoomed(ZoomMode mode, bool zoomedNow, bool press, bool held, float heldFor,
                         bool released);

  void update() override;

 private:
  InputController* source() const;
  float heldFor_ = 0.0f;
  float written_ = -1.0f;  // the field of view this controller last set
  bool toggledOnPress_ = false;
};

}  // namespace ah
