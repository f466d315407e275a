#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

// Lays a touch control out with the interface: the touch button on this object takes the
// rectangle its RectTransform got from the canvas, so the control sits where its picture is
// drawn at any screen size and shape.
class HudTouchArea final : public Behaviour {
  AH_COMPONENT(HudTouchArea, Behaviour)

 public:
  void update() override;
};

}  // namespace ah
