#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "kits/horror/KeypadButton.h"

namespace ah {

class Camera;

// A button in the scene, pressed through the touch manager, that plays the camera move
// "leftcamera" when released (type 3). It is built on the kit's code-keypad key, and types 0
// to 2 are keys of the keypad on `numPadInteractObj`: digit, backspace and confirm, with the
// key's press animation and sounds (the kit's KeypadButton behaviour, links found at start).
class CameraMovement : public KeypadButton {
  AH_COMPONENT(CameraMovement, KeypadButton)

 public:
  static constexpr int kCameraButton = 3;

  // The camera whose legacy animation holds "leftcamera".
  Ref<Camera> CameraMove;

  void HandleButtonUp() override;
};

}  // namespace ah
