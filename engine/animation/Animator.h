#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationMixer.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"

namespace ah {

// A small state machine over clips: parameters set by scripts pick transitions, which
// cross-fade from one state's clip to the next. Disabled, it freezes where it is.
//
// Each frame (while enabled): the first transition whose conditions hold fires, any-state
// transitions checked before the current state's own; triggers it reads are used up. Then
// time moves and the pose is sampled.
class Animator final : public Behaviour, public AnimationDriver {
  AH_COMPONENT(Animator, Behaviour)

 public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1;  // multiplies every state's own speed

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;

  // Jumps to a state at once (no fade), from its start.
  bool play(std::string_view state);
  // "" before the controller has run.
  const std::string& currentState() const { return current_; }
  bool isInTransition() const;
  // The clip state behind the current state, for its time and length.
  AnimationState* currentAnimationState();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void animate(float dt) override;

 private:
  struct Value {
    std::string name;
    AnimatorParameterType type;
    float number = 0;
    bool flag = false;
  };

  // Messages and animation events carry the name as a string.
  void setTriggerMessage(std::string name) { setTrigger(name); }
  bool build();
  Value* param(std::string_view name, AnimatorParameterType type, const char* action);
  const Value* paramConst(std::string_view name) const;
  bool holds(const AnimatorTransition& t);
  void fire(const AnimatorTransition& t);
  void enter(const std::string& state, float fade);

  AnimationMixer mixer_;
  std::shared_ptr<AnimatorController> built_;
  std::vector<Value> params_;
  std::string current_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace ah
