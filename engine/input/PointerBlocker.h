#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace ah {

// Something drawn over the whole game (an advert) that swallows the pointer where it covers the
// screen: presses, drags and releases there reach nothing underneath, only the blocker's own
// immediate-mode buttons. Registered with InputSystem::addPointerBlocker; it stops blocking when
// its owner lets go of it.
struct PointerBlocker {
  int id = 0;  // what PointerEvent::blocker names; never 0
  // Whether the screen point (pixels, top-left origin) is covered right now.
  std::function<bool(Vec2)> covers;
};

}  // namespace ah
