#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class Text3D;

// A code keypad guarding something (a door, a cupboard): used with "PickUpItem" it brings up
// its close-up `view` for the keypad's buttons (KeypadButton) to be touched; a right code
// sends `openMessage` to `guarded`. With `storeKey` set the keypad stays solved across runs:
// the kit keeps 1 under that key.
class Keypad : public Behaviour {
  AH_COMPONENT(Keypad, Behaviour)

 public:
  std::string code = "1234";
  Ref<GameObject> guarded;
  std::string openMessage = "OpenDoor";
  // Shown while the keypad is in use (a close-up camera, its buttons); may be empty.
  Ref<GameObject> view;
  Ref<Text3D> display;
  std::string storeKey;
  bool solved = false;
  bool inUse = false;

  void PickUpItem();
  void Exit();
  // True for the right code; the guarded object is opened then.
  bool Check(const std::string& entered);

  void start() override;
};

}  // namespace ah
