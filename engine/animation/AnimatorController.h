#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace ah {

enum class AnimatorParameterType { Float, Bool, Trigger };

struct AnimatorCondition {
  enum class Kind { Trigger, IsTrue, IsFalse, Greater, Less };
  std::string parameter;
  Kind kind = Kind::Trigger;
  float threshold = 0;
};

struct AnimatorStateInfo {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
  // A state that does not loop holds its last pose until a transition leaves it.
  bool loop = true;
};

struct AnimatorTransition {
  std::string from;  // "" = from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  float exitTime = -1;                        // >= 0: not before this normalised time
  float duration = 0.25f;                     // cross-fade seconds
};

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
};

// The states, parameters and transitions an Animator runs; an asset loaded from
// content/animators/<name>.json or built in code.
//
// File form:
//   { "parameters": { "Walking": "bool", "Shoot": "trigger", "Speed": "float" },
//     "defaultState": "Idle",                       optional; else the first state
//     "states": [ { "name": "Idle", "clip": "npc/idle", "speed": 1, "loop": true } ],
//     "transitions": [
//       { "from": "Idle", "to": "Walk", "conditions": [ { "bool": "Walking", "value": true } ],
//         "duration": 0.25 },
//       { "from": "Attack", "to": "Idle", "exitTime": 1 },
//       { "from": "*", "to": "Die", "conditions": [ { "trigger": "Die" } ] },
//       { "from": "Walk", "to": "Run", "conditions": [ { "float": "Speed", "greater": 2 } ] } ] }
// Parameters a condition names need not be listed; listing them lets scripts set them before
// any transition uses them.
class AnimatorController {
 public:
  explicit AnimatorController(std::string name) : assetName_(std::move(name)) {}

  static std::shared_ptr<AnimatorController> loadAsset(const std::string& name, std::string& error);
  static std::shared_ptr<AnimatorController> fromJson(const nlohmann::json& j,
                                                      std::string assetName, std::string_view file,
                                                      std::string& error);
  static void clearCache();
  const std::string& assetName() const { return assetName_; }

  void addParameter(std::string name, AnimatorParameterType type);
  void addState(AnimatorStateInfo state);
  // False (and nothing added) when a state it names is unknown or a parameter's type clashes.
  bool addTransition(AnimatorTransition transition, std::string* error = nullptr);
  void setDefaultState(std::string name) { defaultState_ = std::move(name); }

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorStateInfo>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  const AnimatorStateInfo* findState(std::string_view name) const;
  const AnimatorParameter* findParameter(std::string_view name) const;
  // The named default, else the first state; "" when there are none.
  std::string defaultState() const;

 private:
  std::string assetName_;
  std::string defaultState_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorStateInfo> states_;
  std::vector<AnimatorTransition> transitions_;
};

}  // namespace ah
