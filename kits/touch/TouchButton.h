#pragma once

#include <array>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace ah {

enum class TouchControlKind { Button, MoveStick, LookArea };
inline constexpr std::array<const char*, 3> enumNames(TouchControlKind) {
  return {"button", "stick", "look"};
}

// An on-screen control the touch kit reads: a named button (a finger that goes down inside
// holds it until the finger lifts), the move stick (the finger's offset from where it went
// down) or the look area (the finger's drag). Hide it by deactivating its object.
class TouchButton : public Behaviour {
  AH_COMPONENT(TouchButton, Behaviour)

 public:
  std::string button;  // the virtual button it presses (kind "button")
  TouchControlKind kind = TouchControlKind::Button;
  // x, y, width, height from the top left of the screen; fractions of the screen unless
  // `pixels` is set.
  Vec4 rect{0.0f, 0.0f, 0.1f, 0.1f};
  bool pixels = false;
  // Stick: the finger distance, in pixels, that reads as a full push.
  float stickRadius = 80.0f;

  // The rectangle in pixels on a screen of `screen` pixels.
  Vec4 screenRect(Vec2 screen) const;
  bool contains(Vec2 point, Vec2 screen) const;
};

}  // namespace ah
