#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace ah {

// How values between two keys are found.
//  Smooth: cubic Hermite. A key's tangents are its own when given; otherwise an inner key takes
//          the slope between its neighbours (Catmull-Rom) and the first and last keys are flat,
//          so a two-key curve eases in and out: v(u) = a + (b - a)(3u^2 - 2u^3).
//  Linear: straight lines between keys.
//  Step:   the value of the key at or before the time (object-active curves).
enum class Interpolation { Smooth, Linear, Step };

struct Keyframe {
  static constexpr float kAuto = std::numeric_limits<float>::quiet_NaN();
  float time = 0;
  float value = 0;
  // Slopes in value per second; kAuto lets the curve choose.
  float inTangent = kAuto;
  float outTangent = kAuto;
};

// A float over time. Outside its keys it holds the first or last value.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  AnimationCurve(std::vector<Keyframe> keys, Interpolation mode = Interpolation::Smooth);

  float evaluate(float time) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  Interpolation interpolation() const { return mode_; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  // Fills in automatic tangents once, so evaluation is only the Hermite polynomial.
  void resolveTangents();

  std::vector<Keyframe> keys_;
  Interpolation mode_ = Interpolation::Smooth;
};

struct RotationKey {
  float time = 0;
  Quat value{1, 0, 0, 0};
};

// Rotation keys as quaternions, spherically interpolated along the shortest arc. Smooth eases
// each segment in and out (it comes to rest on every key); Linear turns at a steady rate.
class RotationCurve {
 public:
  RotationCurve() = default;
  RotationCurve(std::vector<RotationKey> keys, Interpolation mode = Interpolation::Smooth);

  Quat evaluate(float time) const;
  const std::vector<RotationKey>& keys() const { return keys_; }
  Interpolation interpolation() const { return mode_; }
  float endTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

 private:
  std::vector<RotationKey> keys_;
  Interpolation mode_ = Interpolation::Smooth;
};

}  // namespace ah
