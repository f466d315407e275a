/*
 * Resolves a numbered place to a transform, teleports the walker there, then turns the view and
 * lifts a loose camera rig to eye height. MoveToPosition does the whole move, while update() only
 * repeats the teleport, so the player can still look around while held.
 */
#include "kits/fps/PlayerMover.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "kits/fps/CameraController.h"
#include "kits/fps/MouseLook.h"
#include "kits/fps/Walker.h"

namespace ah {

AH_REFLECT(PlayerMover) {
  t.field(AH_FIELD(positions));
  t.field(AH_FIELD(walker));
  t.field(AH_FIELD(cameraRig));
  t.field(AH_FIELD(turnView));
  t.field(AH_FIELD(holdWhileEnabled));
  t.field(AH_FIELD(lastPosition));
  t.method("MoveToPosition", &PlayerMover::MoveToPosition);
}

Walker* PlayerMover::target() const {
  if (walker) return walker.get();
  if (auto* cam = CameraController::main()) return cam->walker();
  return nullptr;
}

Transform* PlayerMover::rig() const {
  if (cameraRig) return cameraRig.get();
  if (auto* cam = CameraController::main()) return cam->rigTransform();
  return nullptr;
}

bool PlayerMover::MoveToPosition(int n) {
  if (n < 1 || n > static_cast<int>(positions.size()) || !positions[n - 1]) {
    Log::warningf("{}: PlayerMover has no position {}", gameObject().path(), n);
    return false;
  }
  const Transform& place = *positions[n - 1];
  // Recorded before the walker is looked up, so with holdWhileEnabled a walker that turns up later
  // is still brought here.
  lastPosition = n;
  Walker* w = target();
  if (w) {
    w->inputX = w->inputY = 0.0f;
    w->cancelSprint = true;
    w->Teleport(place.position());
  }
  Transform* r = rig();
  if (turnView) {
    const Vec3 f = place.forward();
    // Yaw is measured from +Z: a forward of (1, 0, 0) gives 90 degrees. Any tilt of the place is
    // dropped.
    const float yaw = glm::degrees(std::atan2(f.x, f.z));
    MouseLook* look = r ? r->gameObject().getComponent<MouseLook>() : nullptr;
    if (look)
      look->setLook(yaw, 0.0f);
    else if (w)
      w->transform().setRotation(quatFromEuler({0, yaw, 0}));
  }
  // A rig with a parent is left where its parent puts it.
  if (r && !r->parent() && w) {
    const Vec3 eye = w->transform().position() + Vec3(0, 1.6f, 0);
    r->setPosition(eye);
  }
  Physics::syncTransforms();
  return true;
}

void PlayerMover::update() {
  // Zero means no move has succeeded yet.
  if (!holdWhileEnabled || lastPosition <= 0) return;
  if (Walker* w = target(); w && lastPosition <= static_cast<int>(positions.size()) && positions[lastPosition - 1])
    w->Teleport(positions[lastPosition - 1]->position());
}

}  // namespace ah
