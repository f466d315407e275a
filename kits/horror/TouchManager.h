#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/physics/RaycastHit.h"

namespace ah {

class Camera;
struct PointerEvent;

// Turns presses on the screen into messages to the object under them: a ray from the camera
// through the press point, and the object of the first collider hit gets "OnTouchDown" /
// "OnTouchUp" for a finger, "OnCustomMouseDown" / "OnCustomMouseUp" for the left mouse
// button. Down goes to what is under the press, up to what is under the release. No receiver
// is needed.
class TouchManager : public Behaviour {
  AH_COMPONENT(TouchManager, Behaviour)

 public:
  // Empty: the main camera.
  Ref<Camera> touchCamera;
  float maxDistance = 100.0f;
  int layerMask = kDefaultRaycastLayers;
  // Trigger volumes are looked through unless this is set.
  bool hitTriggers = false;

  void update() override;

 private:
  void deliver(const PointerEvent& e, Camera& camera);
};

}  // namespace ah
