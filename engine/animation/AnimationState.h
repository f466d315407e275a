#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace ah {

class AnimationMixer;

// One clip playing (or ready to play) on an animated object, known by name.
class AnimationState {
 public:
  AnimationState(AnimationMixer& mixer, std::string name, std::shared_ptr<AnimationClip> clip);
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  const std::string& name() const { return name_; }
  const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
  float length() const { return clip_ ? clip_->length() : 0.0f; }

  // Negative plays backwards, 0 holds the current frame.
  float speed() const { return speed_; }
  void setSpeed(float s) { speed_ = s; }
  // Seconds into the clip; keeps counting past the end while looping.
  float time() const { return static_cast<float>(time_); }
  void setTime(float seconds) { time_ = seconds; }
  // Time in clip lengths (1 = the end of the first pass).
  float normalizedTime() const;
  void setNormalizedTime(float t);
  // Default defers to the clip's mode, then the component's, then Once.
  WrapMode wrapMode() const { return wrapMode_; }
  void setWrapMode(WrapMode m) { wrapMode_ = m; }
  float weight() const { return weight_; }
  void setWeight(float w);
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }
  // Playing. Enabling starts from the current time; disabling pauses without rewinding.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);

 private:
  friend class AnimationMixer;

  AnimationMixer& mixer_;
  std::string name_;
  std::shared_ptr<AnimationClip> clip_;
  float speed_ = 1;
  double time_ = 0;
  WrapMode wrapMode_ = WrapMode::Default;
  float weight_ = 1;
  int layer_ = 0;
  bool enabled_ = false;

  // Time does not move in the frame the state started, so its first pose is the one it
  // started from.
  uint64_t holdFrame_ = UINT64_MAX;
  // Cross-fade: weight moves linearly to fadeTarget_ at fadeRate_ per second.
  bool fading_ = false;
  bool stopWhenFaded_ = false;
  float fadeTarget_ = 0;
  float fadeRate_ = 0;
  // Events on the starting time fire once the state has started.
  bool startEvents_ = false;
  // A Once state that reached its end: sampled there this frame, then stopped.
  bool finishing_ = false;
  float effectiveWeight_ = 0;

  // Bindings of the clip's tracks into the mixer's targets; rebuilt when the clip changes.
  std::vector<int> trackBinding_;
  uint64_t boundRevision_ = UINT64_MAX;
};

}  // namespace ah
