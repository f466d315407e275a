/*
 * Sorts keys by time and finds the value or rotation at a given moment. The constructors do the
 * preparing: sorting, settling tangents for floats, and scaling quaternions to unit length.
 * Evaluation then answers for empty, single-key and out-of-range cases first, and only after that
 * searches for a pair of keys and blends between them.
 */
#include "engine/animation/AnimationCurve.h"

#include <algorithm>

namespace ah {

namespace {
// Index of the last key at or before t, with 0 <= i < n - 1; the caller handles the ends.
template <class Key>
size_t segmentAt(const std::vector<Key>& keys, float t) {
  // With keys at 0, 1 and 2, t = 1 finds the key at 2 and steps back to index 1. There must be at
  // least two keys, or size() - 2 wraps round.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Key& k) { return v < k.time; });
  size_t i = static_cast<size_t>(it - keys.begin());
  i = i == 0 ? 0 : i - 1;
  return std::min(i, keys.size() - 2);
}
}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys, Interpolation mode)
    : keys_(std::move(keys)), mode_(mode) {
  // Stable, so keys that share a time keep their given order and form a jump from the first one's
  // value to the last one's.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  resolveTangents();
}

void AnimationCurve::resolveTangents() {
  const size_t n = keys_.size();
  for (size_t i = 0; i < n; ++i) {
    float slope = 0;
    if (i > 0 && i + 1 < n) {
      // Keys (0, 0), (1, 90) and (3, 60) give the middle one a slope of 60 / 3 = 20.
      const float dt = keys_[i + 1].time - keys_[i - 1].time;
      slope = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0.0f;
    }
    if (std::isnan(keys_[i].inTangent)) keys_[i].inTangent = slope;
    if (std::isnan(keys_[i].outTangent)) keys_[i].outTangent = slope;
  }
}

float AnimationCurve::evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  const size_t i = segmentAt(keys_, t);
  const Keyframe& a = keys_[i];
  const Keyframe& b = keys_[i + 1];
  const float span = b.time - a.time;
  if (mode_ == Interpolation::Step || span <= 0) return t < b.time ? a.value : b.value;
  const float u = (t - a.time) / span;
  if (mode_ == Interpolation::Linear) return a.value + (b.value - a.value) * u;
  const float u2 = u * u;
  const float u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1;
  const float h10 = u3 - 2 * u2 + u;
  const float h01 = -2 * u3 + 3 * u2;
  const float h11 = u3 - u2;
  // Tangents are per second while u runs from 0 to 1, so span scales them.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

RotationCurve::RotationCurve(std::vector<RotationKey> keys, Interpolation mode)
    : keys_(std::move(keys)), mode_(mode) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const RotationKey& a, const RotationKey& b) { return a.time < b.time; });
  // slerp expects unit quaternions.
  for (RotationKey& k : keys_) k.value = glm::normalize(k.value);
}

Quat RotationCurve::evaluate(float t) const {
  if (keys_.empty()) return Quat(1, 0, 0, 0);
  if (keys_.size() == 1 || t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  const size_t i = segmentAt(keys_, t);
  const RotationKey& a = keys_[i];
  const RotationKey& b = keys_[i + 1];
  const float span = b.time - a.time;
  if (mode_ == Interpolation::Step || span <= 0) return t < b.time ? a.value : b.value;
  float u = (t - a.time) / span;
  if (mode_ == Interpolation::Smooth) u = u * u * (3 - 2 * u);
  // glm::slerp takes the short way round.
  return glm::slerp(a.value, b.value, u);
}

}  // namespace ah
