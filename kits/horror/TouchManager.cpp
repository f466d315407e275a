#include "kits/horror/TouchManager.h"

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace ah {

AH_REFLECT(TouchManager) {
  t.field(AH_FIELD(touchCamera));
  t.field(AH_FIELD(maxDistance));
  t.field(AH_FIELD(layerMask));
  t.field(AH_FIELD(hitTriggers));
}

void TouchManager::update() {
  const auto& events = world().system<InputSystem>().pointerEvents();
  if (events.empty()) return;
  Camera* camera = touchCamera ? touchCamera.get() : Camera::main();
  if (!camera || !camera->isActiveAndEnabled()) return;
  // Buttons moved by code this frame must be hit where they are now.
  Physics::syncTransforms();
  for (const PointerEvent& e : events) deliver(e, *camera);
}

void TouchManager::deliver(const PointerEvent& e, Camera& camera) {
  const bool down = e.phase == PointerEvent::Phase::Began;
  // Drags say nothing, and a cancelled touch (the system took it) is no release.
  if (!down && e.phase != PointerEvent::Phase::Ended) return;
  if (e.mouse && e.button != 0) return;
  // A press on an advert is the advert's.
  if (e.blocker) return;
  const Ray ray = camera.screenPointToRay(e.position);
  RaycastHit hit;
  if (!Physics::raycast(ray.origin, ray.direction, hit, maxDistance, layerMask,
                        hitTriggers ? QueryTriggers::Collide : QueryTriggers::Ignore) ||
      !hit.collider) {
    return;
  }
  const char* message = e.mouse ? (down ? "OnCustomMouseDown" : "OnCustomMouseUp")
                                : (down ? "OnTouchDown" : "OnTouchUp");
  hit.collider->gameObject().sendMessage(message);
}

}  // namespace ah
