#include "game/world/CameraMovement.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text3D.h"

namespace ah {

AH_REFLECT(CameraMovement) {
  t.field(AH_FIELD(buttonTypeArray));
  t.field(AH_FIELD(buttonType));
  t.field(AH_FIELD(numPadInteractObj));
  t.field(AH_FIELD(aniToPlay));
  t.field(AH_FIELD(numPadTextMesh));
  t.field(AH_FIELD(buttonValueArray));
  t.field(AH_FIELD(buttonValue));
  t.field(AH_FIELD(maxLenghtCode));
  t.field(AH_FIELD(pressNumButtonSound));
  t.field(AH_FIELD(rightCodeSound));
  t.field(AH_FIELD(wrongCodeSound));
  t.field(AH_FIELD(buttonSprite));
  t.field(AH_FIELD(pressedSprite));
  t.field(AH_FIELD(releasedSprite));
  t.field(AH_FIELD(audioSourceComp));
  t.field(AH_FIELD(canPress));
  t.field(AH_FIELD(numPadInteractComp));
  t.field(AH_FIELD(animationComp));
  t.field(AH_FIELD(CameraMove));
  t.method("OnTouchUp", &CameraMovement::OnTouchUp);
  t.method("OnCustomMouseUp", &CameraMovement::OnCustomMouseUp);
  t.method("HandleButtonUp", &CameraMovement::HandleButtonUp);
}

void CameraMovement::start() {
  canPress = true;
  if (auto* source = getComponent<AudioSource>()) audioSourceComp = source;
}

void CameraMovement::HandleButtonUp() {
  // Keypad keys (types 0 to 2) have no keypad to talk to; only the camera button acts.
  if (buttonType != kCameraButton || !CameraMove) return;
  auto* animation = CameraMove->getComponent<Animation>();
  if (!animation) return;
  // Every release starts the move from its beginning, even mid-move.
  animation->rewind("leftcamera");
  animation->play("leftcamera");
}

}  // namespace ah
