#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputSystem.h"

namespace ah {

class FPSPlayer;
class Flashlight;
class Text;

// First-time help: the first time the player needs a control (moving and looking when play
// starts, using when something usable is under the reticle, dropping when an item is in hand,
// leaving when hidden, the torch when no lamp lights where he stands) a short line names its
// binding on the device last used, and follows a switch of device while it shows. Each shows
// once for good (kept in the store) and can be switched off with captions.
class HelpHints : public Behaviour {
  AH_COMPONENT(HelpHints, Behaviour)

 public:
  Ref<Text> line;  // where the hint shows; empty: nothing shows
  Ref<GameObject> band;  // shown behind the line while a hint is on it
  float seconds = 6.0f;

  void update() override;

  // A hint's text for a device: the bindings of its actions.
  std::string describe(std::string_view hint, InputDevice device) const;

 private:
  FPSPlayer* player() const;
  // The torch in the player's hand, while it is drawn.
  Flashlight* torch() const;
  // No light but the player's own reaches his eye (checked a few times a second).
  bool inTheDark();
  bool show(std::string_view hint);

  std::string shown_;  // the hint on the line now
  InputDevice device_ = InputDevice::Keyboard;
  double until_ = 0;
  double nextDarkCheck_ = 0;
};

}  // namespace ah
