#include "game/world/CameraMovement.h"

#include "engine/animation/Animation.h"
#include "engine/render/Camera.h"

namespace ah {

AH_REFLECT(CameraMovement) {
  t.field(AH_FIELD(CameraMove));
}

void CameraMovement::HandleButtonUp() {
  if (buttonType != kCameraButton) {
    // Keypad keys; this button has no Exit of its own, type 3 being the camera.
    pressKey();
    return;
  }
  if (!CameraMove) return;
  auto* animation = CameraMove->getComponent<Animation>();
  if (!animation) return;
  // Every release starts the move from its beginning, even mid-move and while presses are
  // refused.
  animation->rewind("leftcamera");
  animation->play("leftcamera");
}

}  // namespace ah
