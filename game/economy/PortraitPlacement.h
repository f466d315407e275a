#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// A shop page's second arrangement for screens taller than wide, where a single row of
// columns would shrink to nothing: on a UI element, `portraitPosition` replaces its anchored
// position; on a canvas, `portraitReference` replaces its scaler's reference resolution (when
// set). On a screen wider than tall the authored values come back.
class PortraitPlacement : public Behaviour {
  AH_COMPONENT(PortraitPlacement, Behaviour)

 public:
  Vec2 portraitPosition{0, 0};
  Vec2 portraitReference{0, 0};

  // Applies the arrangement for a screen of this size.
  void Arrange(int width, int height);
  void awake() override;
  void update() override;

 private:
  Vec2 position_{0, 0};
  Vec2 reference_{0, 0};
};

}  // namespace ah
