/*
 * Plays named clip states and blends them onto a transform hierarchy. Starting or fading a state
 * only sets its flags and weights; advance() then moves clocks and fades and queues the events
 * passed, sendEvents() delivers that queue, and sample() shares out the weights, sums the poses
 * and writes each animated part once. States share bindings, one per child path and track kind, so
 * their contributions meet in the same sum. sample() has to follow advance(), because a finished
 * Once state is stopped only after its last pose is written.
 */
#include "engine/animation/AnimationMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace ah {

namespace {
// Weights this close to 1 count as full, so rounding does not let a trace of the rest pose in.
constexpr float kFull = 1.0f - 1e-4f;

// fmod keeps the sign of t, so states playing backwards need the shift: -0.25 in a length of 1
// becomes 0.75.
double positiveMod(double t, double m) {
  double r = std::fmod(t, m);
  return r < 0 ? r + m : r;
}
}  // namespace

AnimationState& AnimationMixer::add(std::shared_ptr<AnimationClip> clip, std::string name) {
  if (AnimationState* old = find(name)) {
    // Same name: the new clip takes the state's place, as adding a clip again does.
    old->clip_ = std::move(clip);
    // Forces a rebind at the next sample, since trackBinding_ still follows the old clip's track
    // list.
    old->boundRevision_ = UINT64_MAX;
    return *old;
  }
  // Held by pointer, so the returned reference survives growth of states_ and ends with remove()
  // or clear().
  states_.push_back(std::make_unique<AnimationState>(*this, std::move(name), std::move(clip)));
  return *states_.back();
}

bool AnimationMixer::remove(std::string_view name) {
  auto it = std::find_if(states_.begin(), states_.end(),
                         [&](const auto& s) { return s->name() == name; });
  if (it == states_.end()) return false;
  states_.erase(it);
  return true;
}

void AnimationMixer::clear() {
  states_.clear();
  bindings_.clear();
  bindingsValid_ = false;
}

AnimationState* AnimationMixer::find(std::string_view name) const {
  for (const auto& s : states_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

void AnimationMixer::stop(AnimationState& s) {
  s.setEnabled(false);
  s.time_ = 0;
}

void AnimationMixer::stopAll() {
  for (auto& s : states_) stop(*s);
}

bool AnimationMixer::isPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled(); });
}

bool AnimationMixer::play(std::string_view name, PlayMode mode) {
  AnimationState* target = find(name);
  if (!target) return false;
  // A child that was missing earlier may exist by now, so the next sample searches again.
  if (missingTargets_) bindingsValid_ = false;
  for (auto& s : states_) {
    if (s.get() != target && (mode == PlayMode::StopAll || s->layer() == target->layer())) {
      stop(*s);
    }
  }
  target->setEnabled(true);
  target->weight_ = 1;
  target->fading_ = false;
  return true;
}

bool AnimationMixer::crossFade(std::string_view name, float fadeLength, PlayMode mode) {
  // A fade without length would divide by zero below.
  if (fadeLength <= 0) return play(name, mode);
  AnimationState* target = find(name);
  if (!target) return false;
  if (missingTargets_) bindingsValid_ = false;
  // The rate comes from the present weight, so a fade takes fadeLength wherever it starts: 0.5 to
  // 0 over 2 seconds moves 0.25 a second.
  auto fadeTo = [fadeLength](AnimationState& s, float to, bool stopAfter) {
    s.fadeTarget_ = to;
    s.fadeRate_ = std::abs(to - s.weight_) / fadeLength;
    s.stopWhenFaded_ = stopAfter;
    s.fading_ = true;
  };
  // A target that is already enabled keeps its weight and rises from there, so turning back in the
  // middle of a fade does not jump.
  if (!target->enabled()) {
    target->setEnabled(true);
    target->weight_ = 0;
  }
  fadeTo(*target, 1.0f, false);
  for (auto& s : states_) {
    if (s.get() == target || !s->enabled()) continue;
    if (mode == PlayMode::StopAll || s->layer() == target->layer()) fadeTo(*s, 0.0f, true);
  }
  // Weights stay put if advance() runs again in this frame, because its dt covers time before the
  // fade was asked for.
  fadeHoldFrame_ = frameNow();
  return true;
}

WrapMode AnimationMixer::resolvedWrap(const AnimationState& s) const {
  if (s.wrapMode_ != WrapMode::Default) return s.wrapMode_;
  if (s.clip_ && s.clip_->wrapMode() != WrapMode::Default) return s.clip_->wrapMode();
  if (defaultWrap_ != WrapMode::Default) return defaultWrap_;
  return WrapMode::Once;
}

float AnimationMixer::sampleTime(const AnimationState& s) const {
  return localTime(s, s.time_);
}

// time_ is kept unwrapped and folded into the clip only here. For a length of 2, raw time 3 gives
// 1 in both Loop and PingPong, while Once and ClampForever hold at 2.
float AnimationMixer::localTime(const AnimationState& s, double raw) const {
  const double len = s.length();
  if (len <= 0) return 0;
  switch (resolvedWrap(s)) {
    case WrapMode::Loop: return static_cast<float>(positiveMod(raw, len));
    case WrapMode::PingPong: {
      const double m = positiveMod(raw, 2 * len);
      return static_cast<float>(m <= len ? m : 2 * len - m);
    }
    default: return static_cast<float>(std::clamp(raw, 0.0, len));
  }
}

void AnimationMixer::advance(float dt) {
  const uint64_t frame = frameNow();
  const bool fadesMove = fadeHoldFrame_ != frame;
  for (auto& ptr : states_) {
    AnimationState& s = *ptr;
    if (!s.enabled_) continue;
    const double before = s.time_;
    if (s.holdFrame_ != frame) s.time_ += static_cast<double>(dt) * s.speed_;
    // The clock is pinned to the end, but the state stays enabled until sample() has written that
    // final pose. At speed 0 it does not finish.
    if (resolvedWrap(s) == WrapMode::Once) {
      const double len = s.length();
      if ((s.speed_ > 0 && s.time_ >= len) || (s.speed_ < 0 && s.time_ <= 0)) {
        s.time_ = s.speed_ > 0 ? len : 0.0;
        s.finishing_ = true;
      }
    }
    // Comes before the fade step, which may stop the state and reset its time.
    if (s.clip_ && !s.clip_->events().empty()) collectEvents(s, before, s.time_, s.startEvents_);
    s.startEvents_ = false;
    if (s.fading_ && fadesMove) {
      const float step = s.fadeRate_ * dt;
      // Landing exactly on the target avoids overshoot: weight 0.05 with a step of 0.1 becomes 0,
      // and a state that was fading out stops.
      if (std::abs(s.fadeTarget_ - s.weight_) <= step) {
        s.weight_ = s.fadeTarget_;
        s.fading_ = false;
        if (s.stopWhenFaded_ && s.weight_ <= 0) {
          stop(s);
          continue;
        }
      } else {
        s.weight_ += s.fadeTarget_ > s.weight_ ? step : -step;
      }
    }
  }
}

// Splits the raw time travelled into passes over the clip and queues the events in each. A loop of
// length 2 going from 1.75 to 2.5 covers 1.75 to 2, then 0 to 0.5 with the event at 0 included.
void AnimationMixer::collectEvents(const AnimationState& s, double from, double to, bool started) {
  const auto& events = s.clip_->events();
  // Events from local time a to b in the direction of travel; a itself only when asked.
  auto pass = [&](double a, double b, bool includeA) {
    const size_t n = events.size();
    for (size_t k = 0; k < n; ++k) {
      // Travelling backwards reads the list from its end, so events are queued in the order they
      // are met.
      const AnimationEvent& e = b >= a ? events[k] : events[n - 1 - k];
      const double t = e.time;
      const bool in =
          b >= a ? (includeA ? t >= a : t > a) && t <= b : (includeA ? t <= a : t < a) && t >= b;
      // The entry points into the clip's own event list, which must stay unchanged until the event
      // is delivered.
      if (in) fired_.push_back({s.clip_, &e});
    }
  };
  // The time it started from; it may already have moved on in this same step.
  if (started) pass(localTime(s, from), localTime(s, from), true);
  const double len = s.length();
  if (from == to || len <= 0) return;
  const WrapMode wrap = resolvedWrap(s);
  if (wrap != WrapMode::Loop && wrap != WrapMode::PingPong) {
    // Once both times lie past the end they clamp to the same value, and a pass of no length
    // without its start queues nothing.
    pass(std::clamp(from, 0.0, len), std::clamp(to, 0.0, len), false);
    return;
  }
  const bool forward = to > from;
  double t = from;
  // A frame longer than many passes fires each pass's events; past that they are dropped.
  for (int guard = 0; t != to && guard < 64; ++guard) {
    // Going backwards from an exact boundary belongs to the pass below it: from 2 with length 2,
    // the cycle is 0, not 1.
    const double cycle = forward ? std::floor(t / len) : std::ceil(t / len) - 1;
    const double start = cycle * len;
    const double segmentEnd = forward ? std::min(to, start + len) : std::max(to, start);
    double a = t - start;
    double b = segmentEnd - start;
    // Odd passes run from the end to the start. With length 2, raw 2.5 to 3 becomes local 1.5 to
    // 1.
    if (wrap == WrapMode::PingPong && std::fmod(std::abs(cycle), 2.0) == 1.0) {
      a = len - a;
      b = len - b;
    }
    // A segment's start was the previous segment's end, already passed; but a loop's wrap
    // lands on the other end of the clip, whose events are still due (unless the state
    // started there this frame and fired them above). A ping-pong turn repeats nothing.
    const bool atWrap = forward ? a == 0 : a == len;
    pass(a, b, wrap == WrapMode::Loop && atWrap && !(started && guard == 0));
    t = segmentEnd;
  }
}

void AnimationMixer::sendEvents(GameObject& target) {
  if (fired_.empty()) return;
  std::vector<FiredEvent> due;
  // Emptied before dispatch, so whatever a handler causes to be queued goes into a new list and
  // not the one being walked.
  due.swap(fired_);
  Ref<GameObject> self(&target);
  for (const FiredEvent& f : due) {
    // A handler may have switched the object off or destroyed it.
    if (!self || !self->activeInHierarchy()) return;
    const MessageArg* arg = f.event->arg.empty() ? nullptr : &f.event->arg;
    if (self->dispatch(f.event->function, arg, SendMode::Self) == 0) {
      Log::warningf("animation event \"{}\" of clip \"{}\" on \"{}\" has no receiver",
                    f.event->function, f.clip->name(), self->path());
    }
  }
}

// Within a layer, weights adding up to more than 1 are scaled down to 1. If layer 1 has one state
// at 0.75, then 0.25 is left, and two states at weight 1 on layer 0 get 0.125 each.
void AnimationMixer::computeWeights() {
  // Layers from the highest down; each takes from what is left.
  int top = INT32_MIN;
  for (auto& s : states_) {
    s->effectiveWeight_ = 0;
    if (s->enabled_) top = std::max(top, s->layer_);
  }
  if (top == INT32_MIN) return;
  float remaining = 1;
  int layer = top;
  while (remaining > 0) {
    float sum = 0;
    int next = INT32_MIN;
    for (auto& s : states_) {
      if (!s->enabled_) continue;
      if (s->layer_ == layer)
        sum += s->weight_;
      else if (s->layer_ < layer)
        next = std::max(next, s->layer_);
    }
    if (sum > 0) {
      const float scale = (sum > 1 ? 1 / sum : 1) * remaining;
      for (auto& s : states_) {
        if (s->enabled_ && s->layer_ == layer) s->effectiveWeight_ = s->weight_ * scale;
      }
      // A layer with a sum of 1 or more leaves exactly zero, which ends the loop; the layers below
      // keep the zero set at the top.
      remaining -= std::min(sum, 1.0f) * remaining;
    }
    if (next == INT32_MIN) break;
    layer = next;
  }
}

// Returns an index because bindings_ may move as it grows, or -1 without a target. Misses are
// stored too, so the search and its warning are not repeated until the bindings are rebuilt.
int AnimationMixer::bindingFor(Transform& root, const std::string& path, TrackKind kind) {
  for (size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].kind == kind && bindings_[i].path == path) {
      return bindings_[i].target ? static_cast<int>(i) : -1;
    }
  }
  Binding b;
  b.path = path;
  b.kind = kind;
  b.target = path.empty() ? &root : root.find(path);
  if (!b.target) {
    missingTargets_ = true;
    Log::warningf("animation on \"{}\": no child \"{}\" to animate", root.gameObject().path(),
                  path);
  }
  bindings_.push_back(std::move(b));
  return bindings_.back().target ? static_cast<int>(bindings_.size()) - 1 : -1;
}

void AnimationMixer::bindState(AnimationState& s, Transform& root) {
  s.trackBinding_.clear();
  s.boundRevision_ = s.clip_ ? s.clip_->revision() : 0;
  if (!s.clip_) return;
  for (const ClipTrack& t : s.clip_->tracks()) {
    // A missing target still adds its -1, keeping this list in step with the clip's tracks.
    s.trackBinding_.push_back(bindingFor(root, t.path, t.kind));
  }
}

// Runs once per sample for each binding, when the first state reaches it, and clears the sums.
void AnimationMixer::capture(Binding& b, Transform& t) {
  b.stamp = sampleStamp_;
  b.sum = Vec3(0);
  // All zero rather than the identity, because weighted quaternions are added to it.
  b.qsum = Quat(0, 0, 0, 0);
  b.total = 0;
  // Below any weight that gets here, so the first state sets the value.
  b.activeWeight = -1;
  switch (b.kind) {
    case TrackKind::Position: b.current = t.localPosition(); break;
    case TrackKind::Scale: b.current = t.localScale(); break;
    case TrackKind::Euler:
    case TrackKind::Rotation: b.currentRotation = t.localRotation(); break;
    case TrackKind::Active: break;
  }
  // Driven without a break since the last frame: keep the pose it started from.
  const uint64_t frame = frameNow();
  // Blending with last frame's output would creep towards the clip. At weight 0.5, from rest 0 to
  // a clip value of 10, the result stays 5; reading the pose anew would give 7.5 next frame.
  if (b.lastFrame != frame && b.lastFrame + 1 != frame) {
    b.rest = b.current;
    b.restRotation = b.currentRotation;
  }
  b.lastFrame = frame;
}

void AnimationMixer::apply(Binding& b, Transform& t) {
  if (b.kind == TrackKind::Active) {
    const bool on = b.activeValue >= 0.5f;
    if (t.gameObject().activeSelf() != on) t.gameObject().setActive(on);
    return;
  }
  if (b.kind == TrackKind::Euler || b.kind == TrackKind::Rotation) {
    Quat q = b.qsum;
    if (b.total < kFull) {
      Quat c = b.restRotation;
      // q and -q are the same rotation, but adding opposite signs would cancel instead of blend.
      if (glm::dot(q, c) < 0) c = -c;
      q += c * (1 - b.total);
    }
    q = glm::normalize(q);
    // Writing an unchanged pose would still tell every watcher the object moved.
    if (q != t.localRotation()) t.setLocalRotation(q);
    return;
  }
  // At full weight the division removes rounding in the total; below it, the rest pose fills the
  // missing share.
  const Vec3 v = b.total >= kFull ? b.sum / b.total : b.rest * (1 - b.total) + b.sum;
  if (b.kind == TrackKind::Position) {
    if (v != t.localPosition()) t.setLocalPosition(v);
  } else if (v != t.localScale()) {
    t.setLocalScale(v);
  }
}

void AnimationMixer::sample(Transform& root) {
  if (!bindingsValid_) {
    bindings_.clear();
    missingTargets_ = false;
    // The indices held by the states refer to the list just cleared.
    for (auto& s : states_) s->boundRevision_ = UINT64_MAX;
    bindingsValid_ = true;
  }
  computeWeights();
  ++sampleStamp_;
  for (auto& ptr : states_) {
    AnimationState& s = *ptr;
    if (!s.enabled_ || s.effectiveWeight_ <= 0 || !s.clip_) continue;
    // Also catches curves added to the clip while it plays.
    if (s.boundRevision_ != s.clip_->revision()) bindState(s, root);
    const float w = s.effectiveWeight_;
    const float at = sampleTime(s);
    const AnimationClip& clip = *s.clip_;
    const auto& tracks = clip.tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
      const int bi = s.trackBinding_[i];
      if (bi < 0) continue;
      Binding& b = bindings_[static_cast<size_t>(bi)];
      Transform* t = b.target.get();
      if (!t) {
        // Destroyed since binding: a replacement of the same name is looked for on the next play.
        missingTargets_ = true;
        continue;
      }
      if (b.stamp != sampleStamp_) capture(b, *t);
      const ClipTrack& track = tracks[i];
      switch (track.kind) {
        case TrackKind::Position:
        case TrackKind::Scale: {
          // Starting from the captured value makes an axis without a curve contribute its present
          // value instead of zero.
          Vec3 v = b.current;
          for (int a = 0; a < 3; ++a) {
            if (track.curves[a] >= 0) v[a] = clip.curve(track.curves[a]).evaluate(at);
          }
          b.sum += v * w;
          break;
        }
        case TrackKind::Euler:
        case TrackKind::Rotation: {
          Quat q;
          if (track.kind == TrackKind::Rotation) {
            q = clip.rotationCurve(track.rotation).evaluate(at);
          } else {
            Vec3 e(0);
            // Axes the clip leaves alone keep their current angle.
            if (track.curves[0] < 0 || track.curves[1] < 0 || track.curves[2] < 0) {
              e = eulerFromQuat(b.currentRotation);
            }
            for (int a = 0; a < 3; ++a) {
              if (track.curves[a] >= 0) e[a] = clip.curve(track.curves[a]).evaluate(at);
            }
            q = quatFromEuler(e);
          }
          // Keep every contribution on the same side of the sphere before summing.
          if (b.total > 0 && glm::dot(b.qsum, q) < 0) q = -q;
          b.qsum += q * w;
          break;
        }
        case TrackKind::Active:
          // A step value cannot be averaged: the heaviest state decides.
          if (w > b.activeWeight) {
            b.activeWeight = w;
            b.activeValue = clip.curve(track.curves[0]).evaluate(at);
          }
          break;
      }
      b.total += w;
    }
  }
  // Writing waits until every state has added its share; bindings not reached in this sample have
  // an old stamp and are left alone.
  for (Binding& b : bindings_) {
    if (b.stamp != sampleStamp_ || b.total <= 0) continue;
    if (Transform* t = b.target.get()) apply(b, *t);
  }
  for (auto& s : states_) {
    if (s->finishing_) stop(*s);
  }
}

}  // namespace ah
