/*
 * Keeps one state's time, weight and running flag consistent for the mixer that owns and drives
 * it.
 */
#include "engine/animation/AnimationState.h"

#include <algorithm>

#include "engine/animation/AnimationMixer.h"

namespace ah {

AnimationState::AnimationState(AnimationMixer& mixer, std::string name,
                               std::shared_ptr<AnimationClip> clip)
    : mixer_(mixer), name_(std::move(name)), clip_(std::move(clip)) {}

float AnimationState::normalizedTime() const {
  const float len = length();
  return len > 0 ? static_cast<float>(time_ / len) : 0.0f;
}

void AnimationState::setNormalizedTime(float t) {
  time_ = static_cast<double>(t) * length();
}

// A weight set by hand ends a running fade, which would otherwise go on moving it.
void AnimationState::setWeight(float w) {
  weight_ = std::max(0.0f, w);
  fading_ = false;
}

void AnimationState::setEnabled(bool on) {
  // Only off to on stamps the hold frame, so enabling a running state does not stall it.
  if (on && !enabled_) {
    holdFrame_ = mixer_.frameNow();
    startEvents_ = true;
  }
  enabled_ = on;
  if (!on) {
    fading_ = false;
    finishing_ = false;
    startEvents_ = false;
  }
}

}  // namespace ah
