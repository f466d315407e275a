#pragma once

namespace ah {

// The size of the window (or of the headless framebuffer) in pixels. The app sets it when the
// window opens or is resized; tests set it directly. It may change while the game runs.
class Screen {
 public:
  static int width();
  static int height();
  static void setSize(int width, int height);
  static float aspect();
};

}  // namespace ah
