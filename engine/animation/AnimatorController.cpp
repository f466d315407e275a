/*
 * Reads animator controllers from JSON and holds their parameters, states and transitions for the
 * animators that run them. loadAsset() hands the shared cache and fromJson() to the JSON loader;
 * fromJson() fills a new controller through ControllerReader and gives it out only if the whole
 * read succeeded. The reader checks the form of the file, while addTransition() checks state names
 * and parameter types itself, whoever calls it. States must be added before the transitions that
 * name them.
 */
#include "engine/animation/AnimatorController.h"

#include <map>

#include "engine/core/Content.h"
#include "engine/core/JsonAssetCache.h"

namespace ah {

using Json = nlohmann::json;

namespace {

const char* typeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

AnimatorParameterType typeFor(AnimatorCondition::Kind k) {
  switch (k) {
    case AnimatorCondition::Kind::Trigger: return AnimatorParameterType::Trigger;
    case AnimatorCondition::Kind::IsTrue:
    case AnimatorCondition::Kind::IsFalse: return AnimatorParameterType::Bool;
    default: return AnimatorParameterType::Float;
  }
}

// Reads a controller file; the first fault ends the read with "file: /json/path: reason".
class ControllerReader {
 public:
  ControllerReader(std::string_view file, AnimatorController& c) : file_(file), c_(c) {}

  // The order is fixed by lookups: conditions are checked against declared parameters, and
  // defaultState and transitions must name states already read. The order of the keys in the file
  // does not matter.
  bool read(const Json& j) {
    if (!j.is_object()) return fail("", "expected an object");
    // Unknown keys are refused, so a misspelt "transition" stops the load instead of being
    // silently dropped.
    for (const auto& [key, v] : j.items()) {
      if (key != "parameters" && key != "defaultState" && key != "states" && key != "transitions") {
        return fail("/" + key, "unknown field");
      }
    }
    if (j.contains("parameters")) {
      const Json& ps = j["parameters"];
      if (!ps.is_object()) return fail("/parameters", "expected an object of name: type");
      for (const auto& [name, type] : ps.items()) {
        // A type that is not a string falls through to the last branch and gets the same message
        // as an unknown word.
        const std::string t = type.is_string() ? type.get<std::string>() : "";
        if (t == "float")
          c_.addParameter(name, AnimatorParameterType::Float);
        else if (t == "bool")
          c_.addParameter(name, AnimatorParameterType::Bool);
        else if (t == "trigger")
          c_.addParameter(name, AnimatorParameterType::Trigger);
        else
          return fail("/parameters/" + name, "expected float, bool or trigger");
      }
    }
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
      return fail("/states", "expected a list of states");
    }
    const Json& states = j["states"];
    for (size_t i = 0; i < states.size(); ++i) {
      if (!readState(states[i], "/states/" + std::to_string(i))) return false;
    }
    if (j.contains("defaultState")) {
      const Json& d = j["defaultState"];
      if (!d.is_string() || !c_.findState(d.get<std::string>())) {
        return fail("/defaultState", "expected the name of a state");
      }
      c_.setDefaultState(d.get<std::string>());
    }
    if (j.contains("transitions")) {
      const Json& ts = j["transitions"];
      if (!ts.is_array()) return fail("/transitions", "expected an array");
      for (size_t i = 0; i < ts.size(); ++i) {
        if (!readTransition(ts[i], "/transitions/" + std::to_string(i))) return false;
      }
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  // Returns false so callers can end with it directly. A bad name in the second state of hero.json
  // reads "hero.json: /states/1/name: expected a state name"; an empty path, the root, prints as
  // "/".
  bool fail(const std::string& path, const std::string& message) {
    error_ = std::string(file_) + ": " + (path.empty() ? "/" : path) + ": " + message;
    return false;
  }

  // A missing key succeeds and leaves out as it was, so the caller's default stands.
  bool number(const Json& j, const char* key, const std::string& path, float& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) return fail(path + "/" + key, "expected a number");
    out = j[key].get<float>();
    return true;
  }

  bool readState(const Json& s, const std::string& path) {
    if (!s.is_object()) return fail(path, "expected an object");
    for (const auto& [key, v] : s.items()) {
      if (key != "name" && key != "clip" && key != "speed" && key != "loop") {
        return fail(path + "/" + key, "unknown field");
      }
    }
    AnimatorStateInfo info;
    if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
      return fail(path + "/name", "expected a state name");
    }
    info.name = s["name"].get<std::string>();
    // findState() returns the first match, so a second state of the same name could not be reached
    // by name.
    if (c_.findState(info.name))
      return fail(path + "/name", "a second state \"" + info.name + "\"");
    // A state may have no clip, either by leaving the key out or by null; its length is then 0.
    if (s.contains("clip") && !s["clip"].is_null()) {
      if (!s["clip"].is_string()) return fail(path + "/clip", "expected a clip name");
      std::string err;
      info.clip = AnimationClip::loadAsset(s["clip"].get<std::string>(), err);
      if (!info.clip) return fail(path + "/clip", err);
    }
    if (!number(s, "speed", path, info.speed)) return false;
    if (s.contains("loop")) {
      if (!s["loop"].is_boolean()) return fail(path + "/loop", "expected a boolean");
      info.loop = s["loop"].get<bool>();
    }
    c_.addState(std::move(info));
    return true;
  }

  bool readCondition(const Json& c, const std::string& path, AnimatorCondition& out) {
    if (!c.is_object()) return fail(path, "expected an object");
    // Callers test contains(key) first: indexing a const JSON object with a missing key is
    // undefined in nlohmann::json.
    auto name = [&](const char* key) -> bool {
      if (!c[key].is_string()) return fail(path + "/" + key, "expected a parameter name");
      out.parameter = c[key].get<std::string>();
      return true;
    };
    if (c.contains("trigger")) {
      out.kind = AnimatorCondition::Kind::Trigger;
      return name("trigger");
    }
    if (c.contains("bool")) {
      if (!name("bool")) return false;
      if (!c.contains("value") || !c["value"].is_boolean()) {
        return fail(path + "/value", "expected true or false");
      }
      // For example {"bool": "grounded", "value": false} becomes IsFalse on grounded, which holds
      // while the flag is off.
      out.kind = c["value"].get<bool>() ? AnimatorCondition::Kind::IsTrue
                                        : AnimatorCondition::Kind::IsFalse;
      return true;
    }
    if (c.contains("float")) {
      if (!name("float")) return false;
      // "greater" wins when both are given. The first letter of the chosen key then selects the
      // kind, so {"float": "speed", "less": 0.5} becomes Less with threshold 0.5, and a value of
      // exactly 0.5 does not satisfy it.
      const char* key = c.contains("greater") ? "greater" : c.contains("less") ? "less" : nullptr;
      if (!key || !c[key].is_number())
        return fail(path, "expected \"greater\" or \"less\" a number");
      out.kind = key[0] == 'g' ? AnimatorCondition::Kind::Greater : AnimatorCondition::Kind::Less;
      out.threshold = c[key].get<float>();
      return true;
    }
    return fail(path, "expected a \"trigger\", \"bool\" or \"float\" condition");
  }

  bool readTransition(const Json& t, const std::string& path) {
    if (!t.is_object()) return fail(path, "expected an object");
    for (const auto& [key, v] : t.items()) {
      if (key != "from" && key != "to" && key != "conditions" && key != "exitTime" &&
          key != "duration") {
        return fail(path + "/" + key, "unknown field");
      }
    }
    AnimatorTransition tr;
    if (!t.contains("from") || !t["from"].is_string()) {
      return fail(path + "/from", "expected a state name or \"*\"");
    }
    tr.from = t["from"].get<std::string>();
    // An empty from marks an any-state transition, which Animator::animate() tries before the
    // current state's own.
    if (tr.from == "*")
      tr.from.clear();
    else if (!c_.findState(tr.from))
      return fail(path + "/from", "no state \"" + tr.from + "\"");
    if (!t.contains("to") || !t["to"].is_string() || !c_.findState(t["to"].get<std::string>())) {
      return fail(path + "/to", "expected the name of a state");
    }
    tr.to = t["to"].get<std::string>();
    if (t.contains("conditions")) {
      const Json& cs = t["conditions"];
      if (!cs.is_array()) return fail(path + "/conditions", "expected an array");
      for (size_t i = 0; i < cs.size(); ++i) {
        AnimatorCondition cond;
        if (!readCondition(cs[i], path + "/conditions/" + std::to_string(i), cond)) return false;
        tr.conditions.push_back(std::move(cond));
      }
    }
    if (t.contains("exitTime") && !t["exitTime"].is_null()) {
      if (!number(t, "exitTime", path, tr.exitTime)) return false;
      // Elsewhere a negative exitTime means there is none, so accepting one from the file would
      // silently drop the wait. A null was already skipped above as not given.
      if (tr.exitTime < 0) return fail(path + "/exitTime", "must not be negative");
    }
    if (!number(t, "duration", path, tr.duration)) return false;
    if (tr.duration < 0) return fail(path + "/duration", "must not be negative");
    // Without either it would fire every frame.
    if (tr.conditions.empty() && tr.exitTime < 0) {
      return fail(path, "a transition needs a condition or an exit time");
    }
    std::string err;
    // Besides the names, this checks condition types against the parameters, so using a bool as a
    // trigger is reported here with the transition's path.
    if (!c_.addTransition(std::move(tr), &err)) return fail(path, err);
    return true;
  }

  std::string_view file_;
  AnimatorController& c_;
  std::string error_;
};

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals. Its shared pointers keep controllers alive until clearCache().
std::map<std::string, std::shared_ptr<AnimatorController>>& cache() {
  static std::map<std::string, std::shared_ptr<AnimatorController>> c;
  return c;
}

}  // namespace

// Names stay unique: declaring one again changes its type in place.
void AnimatorController::addParameter(std::string name, AnimatorParameterType type) {
  for (auto& p : parameters_) {
    if (p.name == name) {
      p.type = type;
      return;
    }
  }
  parameters_.push_back({std::move(name), type});
}

void AnimatorController::addState(AnimatorStateInfo state) {
  // Order matters: the first state added is the default when none is set.
  states_.push_back(std::move(state));
}

// All refusals come before the first change, so a refused transition leaves the controller as it
// was. An undeclared parameter is then added with the type its condition implies: a trigger
// condition on jump declares jump as a trigger, and a bool condition on it in a later transition
// is refused with "parameter "jump" is a trigger, used as a bool".
bool AnimatorController::addTransition(AnimatorTransition t, std::string* error) {
  auto refuse = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!t.from.empty() && !findState(t.from)) return refuse("no state \"" + t.from + "\"");
  if (!findState(t.to)) return refuse("no state \"" + t.to + "\"");
  for (const AnimatorCondition& c : t.conditions) {
    const AnimatorParameterType want = typeFor(c.kind);
    if (const AnimatorParameter* p = findParameter(c.parameter)) {
      if (p->type != want) {
        return refuse("parameter \"" + c.parameter + "\" is a " + typeName(p->type) +
                      ", used as a " + typeName(want));
      }
    }
  }
  for (const AnimatorCondition& c : t.conditions) {
    if (!findParameter(c.parameter)) addParameter(c.parameter, typeFor(c.kind));
  }
  transitions_.push_back(std::move(t));
  return true;
}

// The pointer goes into the vector, so do not keep it once another state is added.
const AnimatorStateInfo* AnimatorController::findState(std::string_view name) const {
  for (const auto& s : states_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const AnimatorParameter* AnimatorController::findParameter(std::string_view name) const {
  for (const auto& p : parameters_) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

std::string AnimatorController::defaultState() const {
  if (!defaultState_.empty()) return defaultState_;
  return states_.empty() ? std::string() : states_.front().name;
}

std::shared_ptr<AnimatorController> AnimatorController::fromJson(const Json& j,
                                                                 std::string assetName,
                                                                 std::string_view file,
                                                                 std::string& error) {
  auto c = std::make_shared<AnimatorController>(std::move(assetName));
  ControllerReader reader(file, *c);
  // error is written only on failure, and the half-filled controller is dropped.
  if (!reader.read(j)) {
    error = reader.error();
    return nullptr;
  }
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::loadAsset(const std::string& name, std::string& error) {
  return loadJsonAsset(cache(), "animators", name, "an animator controller", error, fromJson);
}

// Drops only the cache's references: an animator that holds a controller keeps it, and rebuilds
// only when it is given another object.
void AnimatorController::clearCache() {
  cache().clear();
}

}  // namespace ah
