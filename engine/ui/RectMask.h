#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

// Clips its object's descendants to the object's rectangle: what lies outside neither draws
// nor takes the pointer (a strip of thumbnails seen through a window).
class RectMask final : public Behaviour {
  AH_COMPONENT(RectMask, Behaviour)
};

}  // namespace ah
