#pragma once

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace ah {

class InputSystem;
class UiSystem;

// Hands the frame's mouse and finger input to the UI: presses, drags and releases of the left
// button and of fingers, and mouse moves for hovering. Runs in the input phase right after the
// input system, so buttons react before any update of the same frame. The game, headless runs
// and tests all route pointers through it.
class PointerRouter final : public System {
 public:
  explicit PointerRouter(World& world);

  // The window (or offscreen framebuffer) changed size: the screen, the UI and the input's
  // normalised rectangles follow it together.
  static void setScreenSize(World& world, int width, int height);

  void beginFrame() override;

 private:
  InputSystem& input_;
  UiSystem& ui_;
  Vec2 lastMouse_{-1.0f, -1.0f};
};

}  // namespace ah
