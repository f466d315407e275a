#pragma once

#include <optional>

#include "engine/core/Math.h"

namespace ah {

// One pointer change as the input system reports it to the UI. Positions are screen pixels
// with the origin at the top-left. The mouse is pointer kMouse; touches use their finger ids.
struct UiPointerEvent {
  enum class Type { Down, Move, Up, Cancel };
  static constexpr int kMouse = -1;

  Type type = Type::Move;
  int id = kMouse;
  Vec2 position{0, 0};
  // The pointer blocker over the point (0: none); unset, the UI asks the input system when it
  // takes the event. No element takes a blocked event, only the blocker's own immediate-mode
  // buttons do; a press already held is still let go.
  std::optional<int> blocker;

  static UiPointerEvent down(Vec2 p, int id = kMouse) { return {Type::Down, id, p}; }
  static UiPointerEvent move(Vec2 p, int id = kMouse) { return {Type::Move, id, p}; }
  static UiPointerEvent up(Vec2 p, int id = kMouse) { return {Type::Up, id, p}; }
};

}  // namespace ah
