#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationState.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace ah {

enum class PlayMode { StopSameLayer, StopAll };
inline constexpr std::array<const char*, 2> enumNames(PlayMode) {
  return {"StopSameLayer", "StopAll"};
}

// The named states of one animated object and the blending of their clips into its transforms.
// Shared by the legacy animation component and the state-machine animator.
//
// Blending: layers are weighed from the highest down; a layer whose weights add to more than 1
// is scaled to 1 and takes what the layers above left. Per animated property the weighed values
// are averaged (normalised) when they add to 1 or more; below 1 the remainder holds the value
// the property had when animation began to drive it, so a cross-fade from rest moves linearly
// from the pose it found.
class AnimationMixer {
 public:
  AnimationMixer() = default;
  AnimationMixer(const AnimationMixer&) = delete;
  AnimationMixer& operator=(const AnimationMixer&) = delete;

  // The clocks whose frame count says when a state started; the world's.
  void setClock(const TimeState* clock) { clock_ = clock; }
  // Resolves to this when a state's wrap mode and its clip's are Default.
  void setDefaultWrapMode(WrapMode m) { defaultWrap_ = m; }

  AnimationState& add(std::shared_ptr<AnimationClip> clip, std::string name);
  bool remove(std::string_view name);
  void clear();
  AnimationState* find(std::string_view name) const;
  const std::vector<std::unique_ptr<AnimationState>>& states() const { return states_; }

  bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  bool crossFade(std::string_view name, float fadeLength, PlayMode mode = PlayMode::StopSameLayer);
  void stop(AnimationState& state);
  void stopAll();
  bool isPlaying() const;

  WrapMode resolvedWrap(const AnimationState& s) const;
  // Where in the clip a state samples, after its wrap mode.
  float sampleTime(const AnimationState& s) const;
  float localTime(const AnimationState& s, double rawTime) const;

  // One frame: times and fades move by dt (scaled seconds).
  void advance(float dt);
  // Writes the blended pose of every playing state into `root` and its children, then stops
  // Once states that reached their end.
  void sample(Transform& root);
  // Sends the events the states passed since the last call, in the order they were passed.
  void sendEvents(GameObject& target);
  // Targets are looked up again on the next sample (after children were added or renamed).
  void rebind() { bindingsValid_ = false; }

  uint64_t frameNow() const { return clock_ ? clock_->frameCount : 0; }

 private:
  struct Binding {
    Ref<Transform> target;
    std::string path;
    TrackKind kind = TrackKind::Position;
    // This frame's accumulation.
    Vec3 sum{0};
    Quat qsum{0, 0, 0, 0};
    float total = 0;
    float activeValue = 0;
    float activeWeight = -1;
    // The target's value when the frame's sampling began (for unanimated axes).
    Vec3 current{0};
    Quat currentRotation{1, 0, 0, 0};
    // Its value when the animation began to drive it: weights below 1 blend towards this.
    Vec3 rest{0};
    Quat restRotation{1, 0, 0, 0};
    uint64_t stamp = 0;
    uint64_t lastFrame = UINT64_MAX;
  };

  struct FiredEvent {
    std::shared_ptr<AnimationClip> clip;  // keeps the event alive until it is sent
    const AnimationEvent* event;
  };

  // Events between two raw state times, unwrapped through loops and ping-pong turns.
  void collectEvents(const AnimationState& s, double from, double to, bool started);
  void bindState(AnimationState& s, Transform& root);
  int bindingFor(Transform& root, const std::string& path, TrackKind kind);
  void computeWeights();
  void capture(Binding& b, Transform& t);
  void apply(Binding& b, Transform& t);

  std::vector<std::unique_ptr<AnimationState>> states_;
  std::vector<Binding> bindings_;
  std::vector<FiredEvent> fired_;
  bool bindingsValid_ = false;
  // A target was missing at the last binding; playing again looks for it anew.
  bool missingTargets_ = false;
  uint64_t sampleStamp_ = 0;
  const TimeState* clock_ = nullptr;
  WrapMode defaultWrap_ = WrapMode::Default;
  // Fades do not move in the frame a cross-fade was asked for.
  uint64_t fadeHoldFrame_ = UINT64_MAX;
};

}  // namespace ah
