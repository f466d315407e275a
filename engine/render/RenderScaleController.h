#pragma once

#include <array>
#include <cstddef>

namespace ah {

// Picks the scale the 3D scene is drawn at from measured frame times, to hold a frame rate
// where shading is the cost (a software renderer): the cost goes with the pixels shaded, so
// with the square of the scale. It steps down when the frames run slow and back up only when
// the next step's predicted cost still fits with room to spare, so it does not swing between two.
class RenderScaleController {
 public:
  static constexpr std::array<float, 5> kSteps = {1.0f, 0.875f, 0.75f, 0.625f, 0.5f};
  // Frames averaged before each decision; after a change the count starts again, so the
  // new scale is judged on frames drawn at it.
  static constexpr int kWindow = 30;

  explicit RenderScaleController(float targetSeconds = 1.0f / 60.0f) : target_(targetSeconds) {}

  // One frame's time, in seconds. Stalls (a loading scene, a dragged window) are not counted.
  void addFrame(float seconds);
  float scale() const { return kSteps[step_]; }
  // Back to full scale, with nothing measured (a new scene, a change of setting).
  void reset();

 private:
  float target_;
  size_t step_ = 0;
  int frames_ = 0;
  float sum_ = 0.0f;
};

}  // namespace ah
