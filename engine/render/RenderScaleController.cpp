#include "engine/render/RenderScaleController.h"

namespace ah {

namespace {
// Slower than this share of the target steps down: a frame at 16.7 ms on a 60 Hz clock
// measures a little over it.
constexpr float kSlow = 1.1f;
// A step up must be predicted to fit within this share of the target.
constexpr float kRoom = 0.85f;
// Longer than this is a stall, not the drawing's cost.
constexpr float kStall = 0.25f;
}  // namespace

void RenderScaleController::addFrame(float seconds) {
  if (!(seconds > 0.0f) || seconds > kStall) return;
  sum_ += seconds;
  if (++frames_ < kWindow) return;
  const float mean = sum_ / static_cast<float>(frames_);
  frames_ = 0;
  sum_ = 0.0f;
  if (mean > target_ * kSlow) {
    if (step_ + 1 < kSteps.size()) ++step_;
    return;
  }
  if (step_ == 0) return;
  const float ratio = kSteps[step_ - 1] / kSteps[step_];
  if (mean * ratio * ratio < target_ * kRoom) --step_;
}

void RenderScaleController::reset() {
  step_ = 0;
  frames_ = 0;
  sum_ = 0.0f;
}

}  // namespace ah
