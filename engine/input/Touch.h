#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace ah {

// A finger on the screen as this frame sees it. An ended or cancelled touch is listed for the
// frame it ended in, then dropped.
struct Touch {
  enum class Phase : unsigned char { Began, Moved, Stationary, Ended, Cancelled };
  int64_t id = -1;
  Phase phase = Phase::Cancelled;
  Vec2 position{0.0f};  // pixels, origin top left
  Vec2 delta{0.0f};     // moved this frame
  Vec2 startPosition{0.0f};
};

// A press, drag or release of a mouse button or a finger, in the order they happened this
// frame: what the UI consumes.
struct PointerEvent {
  enum class Phase : unsigned char { Began, Moved, Ended, Cancelled };
  int64_t id = 0;  // a touch's id (>= 0), or mouseId(button)
  Phase phase = Phase::Began;
  Vec2 position{0.0f};
  Vec2 delta{0.0f};
  bool mouse = false;
  int button = 0;  // the mouse button; 0 for touches
  // The pointer blocker over the position when the event came in (0: none). The game's
  // readers take nothing from a blocked event but the release of what they already hold.
  int blocker = 0;

  static constexpr int64_t mouseId(int button) { return -1 - button; }
};

}  // namespace ah
