#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Animation;
class AudioClip;
class AudioSource;
class Camera;
class Text3D;
class Texture;

// A button in the scene, pressed through the touch manager, that plays the camera move
// "leftcamera" when released. It carries the layout of a code-keypad key (type names, digits,
// sounds, code length) so keypad scenes can hold it, but only the camera button (type 3)
// acts: nothing fills its keypad and animation links.
class CameraMovement : public Behaviour {
  AH_COMPONENT(CameraMovement, Behaviour)

 public:
  static constexpr int kCameraButton = 3;

  std::vector<std::string> buttonTypeArray{"Numeric", "Backspace", "Confirm", "Exit"};
  int buttonType = 0;
  Ref<GameObject> numPadInteractObj;
  std::string aniToPlay = "numpad_press";
  Ref<Text3D> numPadTextMesh;
  std::vector<std::string> buttonValueArray{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  int buttonValue = 0;
  int maxLenghtCode = 4;
  std::shared_ptr<AudioClip> pressNumButtonSound;
  std::shared_ptr<AudioClip> rightCodeSound;
  std::shared_ptr<AudioClip> wrongCodeSound;
  // The button's pictures; kept for scenes, not read here.
  Ref<GameObject> buttonSprite;
  std::shared_ptr<Texture> pressedSprite;
  std::shared_ptr<Texture> releasedSprite;
  Ref<AudioSource> audioSourceComp;
  bool canPress = true;
  Ref<Component> numPadInteractComp;
  Ref<Animation> animationComp;
  // The camera whose legacy animation holds "leftcamera".
  Ref<Camera> CameraMove;

  void start() override;

  void OnTouchUp() { HandleButtonUp(); }
  void OnCustomMouseUp() { HandleButtonUp(); }
  void HandleButtonUp();
};

}  // namespace ah
