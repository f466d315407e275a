#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Shows the touch kit's on-screen controls: every TouchButton under `controls` that carries an
// OverlayImage gets it laid over its rectangle each frame. Hidden until the screen is first
// touched (unless alwaysShow), so a keyboard and mouse player sees the game only.
class TouchControlsView : public Behaviour {
  AH_COMPONENT(TouchControlsView, Behaviour)

 public:
  Ref<GameObject> controls;  // empty: the sibling named "Controlcanvas"
  bool alwaysShow = false;
  bool shown = false;

  void lateUpdate() override;
};

}  // namespace ah
