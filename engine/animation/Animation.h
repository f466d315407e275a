#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationMixer.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

// Named animations on an object: one state per clip, played, cross-faded, rewound and stopped
// by name. Clips animate this object and its children by path. Sampled once a frame after the
// updates; disabling the component freezes every state where it is.
class Animation final : public Behaviour, public AnimationDriver {
  AH_COMPONENT(Animation, Behaviour)

 public:
  // Content fields.
  std::shared_ptr<AnimationClip> clip;                // the default clip
  std::vector<std::shared_ptr<AnimationClip>> clips;  // each becomes a state named as the clip
  bool playAutomatically = true;                      // the default clip plays at start
  WrapMode wrapMode = WrapMode::Default;              // for states and clips left at Default

  // The state of that name; an unknown name logs an error and hands back a detached state so
  // the caller's writes go nowhere.
  AnimationState& operator[](std::string_view name);
  // Null when there is no such state.
  AnimationState* state(std::string_view name);
  bool has(std::string_view name);
  const std::vector<std::unique_ptr<AnimationState>>& states();

  // A clip added in code; the state takes `name`, or the clip's name.
  AnimationState& addClip(std::shared_ptr<AnimationClip> clip, std::string name = "");
  bool removeClip(std::string_view name);

  // Starts a state from its current time at full weight and stops the others of its layer
  // (every layer with StopAll). False, with a warning, for an unknown name.
  bool play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
  // The default clip.
  bool play(PlayMode mode = PlayMode::StopSameLayer);
  // Fades the state in over `fadeLength` seconds and the others of its layer (or all) out,
  // stopping them once they reach weight 0.
  bool crossFade(std::string_view name, float fadeLength = 0.3f,
                 PlayMode mode = PlayMode::StopSameLayer);
  void rewind(std::string_view name);
  void rewind();
  // Stopping rewinds; the pose stays where the state left it.
  void stop(std::string_view name);
  void stop();
  bool isPlaying(std::string_view name);
  bool isPlaying();
  // Writes the pose of the playing states now, without moving time.
  void sample();
  // Looks the animated children up again (after the hierarchy under this object changed).
  void rebind() { mixer_.rebind(); }

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void animate(float dt) override;

 private:
  AnimationMixer& mixer();
  void syncClips();
  AnimationState* lookup(std::string_view name, const char* action);
  void playDefaultClip() { play(); }
  void stopAllStates() { stop(); }

  AnimationMixer mixer_;
  std::vector<std::shared_ptr<AnimationClip>> syncedClips_;
  std::shared_ptr<AnimationClip> syncedClip_;
  std::unique_ptr<AnimationState> detached_;
  bool autoPlayed_ = false;
};

}  // namespace ah
