/*
 * Runs a controller's state machine for one object and turns its states into poses through the
 * mixer. build() copies the controller's parameters and states into params_ and mixer_. Each frame
 * animate() calls it first, picks at most one transition from the parameter values and the current
 * state's time, enters its target, then has the mixer advance, sample and send events, in that
 * order. The controller is only read; parameter values live here, one set per animator.
 */
#include "engine/animation/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ah {

AH_REFLECT(Animator) {
  t.field(AH_FIELD(controller));
  t.field(AH_FIELD(speed));
  t.method("SetTrigger", &Animator::setTriggerMessage);
}

bool Animator::build() {
  mixer_.setClock(&world().time());
  // Only a different controller object causes a rebuild, so the call is cheap each frame, but
  // changes made inside the same object are not picked up.
  if (built_ == controller) return built_ != nullptr;
  built_ = controller;
  mixer_.clear();
  current_.clear();
  std::vector<Value> kept = std::move(params_);
  params_.clear();
  if (!controller) return false;
  for (const AnimatorParameter& p : controller->parameters()) {
    Value v{p.name, p.type};
    // Values set before the controller arrived carry over when the types agree.
    for (const Value& k : kept) {
      if (k.name == p.name && k.type == p.type) v = k;
    }
    params_.push_back(v);
  }
  for (const AnimatorStateInfo& s : controller->states()) {
    AnimationState& st = mixer_.add(s.clip, s.name);
    st.setSpeed(s.speed);
    // ClampForever keeps a one-shot state on its last pose and its time counting, so exit
    // times past 1 still arrive.
    st.setWrapMode(s.loop ? WrapMode::Loop : WrapMode::ClampForever);
  }
  const std::string first = controller->defaultState();
  if (!first.empty()) enter(first, 0);
  return true;
}

Animator::Value* Animator::param(std::string_view name, AnimatorParameterType type,
                                 const char* action) {
  // Builds first so that a parameter can be set right after the controller is assigned, before the
  // next frame.
  build();
  for (Value& v : params_) {
    if (v.name == name) {
      if (v.type == type) return &v;
      break;
    }
  }
  // Once per name: scripts often set parameters every frame.
  if (warned_.insert(std::string(name)).second) {
    Log::warningf("animator on \"{}\": cannot {} \"{}\": no such parameter of that type",
                  gameObject().path(), action, name);
  }
  return nullptr;
}

const Animator::Value* Animator::paramConst(std::string_view name) const {
  for (const Value& v : params_) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

void Animator::setTrigger(std::string_view n) {
  if (Value* v = param(n, AnimatorParameterType::Trigger, "set trigger")) v->flag = true;
}
void Animator::resetTrigger(std::string_view n) {
  if (Value* v = param(n, AnimatorParameterType::Trigger, "reset trigger")) v->flag = false;
}
void Animator::setBool(std::string_view n, bool value) {
  if (Value* v = param(n, AnimatorParameterType::Bool, "set bool")) v->flag = value;
}
bool Animator::getBool(std::string_view n) const {
  const Value* v = paramConst(n);
  return v && v->type == AnimatorParameterType::Bool && v->flag;
}
void Animator::setFloat(std::string_view n, float value) {
  if (Value* v = param(n, AnimatorParameterType::Float, "set float")) v->number = value;
}
float Animator::getFloat(std::string_view n) const {
  const Value* v = paramConst(n);
  return v && v->type == AnimatorParameterType::Float ? v->number : 0.0f;
}

void Animator::enter(const std::string& state, float fade) {
  AnimationState* s = mixer_.find(state);
  if (!s) return;
  current_ = state;
  // Disabling a state does not rewind it, so without this a re-entered state could go on from
  // where it last stopped.
  s->setTime(0);
  mixer_.crossFade(state, fade, PlayMode::StopAll);
}

bool Animator::play(std::string_view state) {
  build();
  if (!mixer_.find(state)) {
    Log::warningf("animator on \"{}\": no state \"{}\"", gameObject().path(), state);
    return false;
  }
  enter(std::string(state), 0);
  return true;
}

bool Animator::isInTransition() const {
  for (const auto& s : mixer_.states()) {
    if (s->enabled() && s->name() != current_) return true;
  }
  return false;
}

AnimationState* Animator::currentAnimationState() {
  // The pointer belongs to the mixer and must not be kept across a controller change, which clears
  // the mixer.
  build();
  return mixer_.find(current_);
}

bool Animator::holds(const AnimatorTransition& t) {
  // An any-state transition whose bool stays true would otherwise restart its own target every
  // frame.
  if (t.to == current_) return false;
  if (t.exitTime >= 0) {
    const AnimationState* s = mixer_.find(current_);
    // Normalised time counts clip lengths: with a 2 s clip and exitTime 0.75, this passes from 1.5
    // s on. A state without a clip stays at 0, so only an exit time of 0 passes.
    if (!s || s->normalizedTime() < t.exitTime) return false;
  }
  for (const AnimatorCondition& c : t.conditions) {
    const Value* v = paramConst(c.parameter);
    if (!v) return false;
    switch (c.kind) {
      case AnimatorCondition::Kind::Trigger:
      case AnimatorCondition::Kind::IsTrue:
        if (!v->flag) return false;
        break;
      case AnimatorCondition::Kind::IsFalse:
        if (v->flag) return false;
        break;
      case AnimatorCondition::Kind::Greater:
        if (!(v->number > c.threshold)) return false;
        break;
      case AnimatorCondition::Kind::Less:
        if (!(v->number < c.threshold)) return false;
        break;
    }
  }
  return true;
}

void Animator::fire(const AnimatorTransition& t) {
  // Only the transition that fires uses up its triggers; one that failed on another condition
  // leaves them set for later frames.
  for (const AnimatorCondition& c : t.conditions) {
    if (c.kind != AnimatorCondition::Kind::Trigger) continue;
    for (Value& v : params_) {
      if (v.name == c.parameter) v.flag = false;
    }
  }
  enter(t.to, t.duration);
}

void Animator::awake() {
  build();
}

void Animator::onEnable() {
  world().system<AnimationSystem>().add(*this);
}

void Animator::onDisable() {
  if (auto* sys = world().findSystem<AnimationSystem>()) sys->remove(*this);
}

void Animator::onDestroy() {
  // AnimationSystem::remove() ignores a driver without a slot, so this may follow an earlier
  // onDisable().
  onDisable();
}

void Animator::animate(float dt) {
  if (!build()) return;
  // Within each pass the controller's list order decides. Exit times are judged by the time
  // reached last frame, since the mixer advances only below.
  const AnimatorTransition* chosen = nullptr;
  for (const AnimatorTransition& t : controller->transitions()) {
    if (t.from.empty() && holds(t)) {
      chosen = &t;
      break;
    }
  }
  if (!chosen) {
    for (const AnimatorTransition& t : controller->transitions()) {
      if (t.from == current_ && holds(t)) {
        chosen = &t;
        break;
      }
    }
  }
  if (chosen) fire(*chosen);
  // Speed scales fades as well as clip times: at speed 2 a 0.5 s cross-fade lasts 0.25 s.
  mixer_.advance(dt * speed);
  mixer_.sample(transform());
  mixer_.sendEvents(gameObject());
}

}  // namespace ah
