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
class Keypad;
class Text3D;
class Texture;

// One key of a code keypad, touched through the touch manager; only the release acts. Digits
// type onto the keypad's 3D-text display up to `maxLenghtCode` characters, Backspace deletes
// the last one, Confirm checks the code with the keypad (right or wrong sound; a wrong code
// clears the display) and Exit leaves the keypad. While its press animation plays the key
// takes no other press.
class KeypadButton : public Behaviour {
  AH_COMPONENT(KeypadButton, Behaviour)

 public:
  enum Type { Numeric = 0, Backspace = 1, Confirm = 2, Exit = 3 };

  std::vector<std::string> buttonTypeArray{"Numeric", "Backspace", "Confirm", "Exit"};
  int buttonType = Numeric;
  Ref<GameObject> numPadInteractObj;
  std::string aniToPlay = "numpad_press";
  Ref<Text3D> numPadTextMesh;
  std::vector<std::string> buttonValueArray{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  int buttonValue = 0;
  int maxLenghtCode = 4;
  std::shared_ptr<AudioClip> pressNumButtonSound;
  std::shared_ptr<AudioClip> rightCodeSound;
  std::shared_ptr<AudioClip> wrongCodeSound;
  // The key's pictures; drawn by the scene, not read here.
  Ref<GameObject> buttonSprite;
  std::shared_ptr<Texture> pressedSprite;
  std::shared_ptr<Texture> releasedSprite;
  Ref<AudioSource> audioSourceComp;
  bool canPress = true;
  Ref<Keypad> numPadInteractComp;
  Ref<Animation> animationComp;

  void OnTouchDown() {}
  void OnCustomMouseDown() {}
  void OnTouchUp() { HandleButtonUp(); }
  void OnCustomMouseUp() { HandleButtonUp(); }
  void HandleButtonDown() {}
  virtual void HandleButtonUp();

  void start() override;

 protected:
  // The keypad key's action for types 0 to 3.
  void pressKey();
  void play(const std::shared_ptr<AudioClip>& clip);
  Sequence WaitForAni();
};

}  // namespace ah
