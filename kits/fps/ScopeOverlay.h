#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

class OverlayImage;

// The view through a scope: a square lens picture the height of the screen, centred, with black
// bars filling the sides. Overlay images place themselves by world position, so this keeps them
// at the screen's centre whatever moves the weapon it hangs under.
class ScopeOverlay : public Behaviour {
  AH_COMPONENT(ScopeOverlay, Behaviour)

 public:
  Ref<OverlayImage> lens, left, right;

  void onEnable() override;
  void lateUpdate() override;

 private:
  void layout();
};

}  // namespace ah
