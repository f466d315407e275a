#include "game/world/CameraMovement.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text3D.h"

namespace ah {

void CameraMovement::reflect(TypeBuilder<CameraMovement>& t) {
  t.field("buttonTypeArray", &CameraMovement::buttonTypeArray);
  t.field("buttonType", &CameraMovement::buttonType);
  t.field("numPadInteractObj", &CameraMovement::numPadInteractObj);
  t.field("aniToPlay", &CameraMovement::aniToPlay);
  t.field("numPadTextMesh", &CameraMovement::numPadTextMesh);
  t.field("buttonValueArray", &CameraMovement::buttonValueArray);
  t.field("buttonValue", &CameraMovement::buttonValue);
  t.field("maxLenghtCode", &CameraMovement::maxLenghtCode);
  t.field("pressNumButtonSound", &CameraMovement::pressNumButtonSound);
  t.field("rightCodeSound", &CameraMovement::rightCodeSound);
  t.field("wrongCodeSound", &CameraMovement::wrongCodeSound);
  t.field("buttonSprite", &CameraMovement::buttonSprite);
  t.field("pressedSprite", &CameraMovement::pressedSprite);
  t.field("releasedSprite", &CameraMovement::releasedSprite);
  t.field("audioSourceComp", &CameraMovement::audioSourceComp);
  t.field("canPress", &CameraMovement::canPress);
  t.field("numPadInteractComp", &CameraMovement::numPadInteractComp);
  t.field("animationComp", &CameraMovement::animationComp);
  t.field("CameraMove", &CameraMovement::CameraMove);
  t.method("OnTouchUp", &CameraMovement::OnTouchUp);
  t.method("OnCustomMouseUp", &CameraMovement::OnCustomMouseUp);
  t.method("HandleButtonUp", &CameraMovement::HandleButtonUp);
}
AH_REGISTER_COMPONENT(CameraMovement);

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
