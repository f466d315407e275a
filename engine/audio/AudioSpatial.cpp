/*
 * Works out how loud and from where one voice is heard, given a listener pose and a source
 * position. spatialMix brings the source into the listener's frame, takes the distance from there,
 * fades it by the rolloff curve and pulls gain, pan and direction back towards plain 2D by the
 * blend. No state is kept between calls.
 */
#include "engine/audio/AudioSpatial.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace ah {
namespace {

struct Basis {
  glm::vec3 right;
  glm::vec3 up;
  glm::vec3 forward;
};

// An orthonormal frame from what the caller gave; a degenerate pose falls back to the
// identity so a bad transform never yields NaN gains.
Basis listenerBasis(const AudioListenerPose& pose) {
  constexpr float kTiny = 1e-12f;
  glm::vec3 forward = pose.forward;
  if (glm::dot(forward, forward) < kTiny) forward = {0.0f, 0.0f, 1.0f};
  forward = glm::normalize(forward);
  // Left-handed, Y up: up x forward points right.
  glm::vec3 right = glm::cross(pose.up, forward);
  if (glm::dot(right, right) < kTiny) {
    right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), forward);
    // Looking straight up or down, world up is parallel to forward too. With -Z as up, forward (0,
    // 1, 0) gives right (1, 0, 0).
    if (glm::dot(right, right) < kTiny) right = glm::cross(glm::vec3(0.0f, 0.0f, -1.0f), forward);
  }
  right = glm::normalize(right);
  return {right, glm::cross(forward, right), forward};
}

}  // namespace

float rolloffGain(AudioRolloff rolloff, float distance, float minDistance, float maxDistance) {
  if (!std::isfinite(distance)) return 0.0f;
  const float minD = std::max(minDistance, 0.0f);
  const float maxD = std::max(maxDistance, minD);
  if (distance <= minD) return 1.0f;
  switch (rolloff) {
    case AudioRolloff::Logarithmic: return minD / std::min(distance, maxD);
    case AudioRolloff::Linear:
      if (distance >= maxD) return 0.0f;
      // Here minD < distance < maxD, so the divisor is above zero. With limits 1 and 11, distance
      // 6 gives 5 / 10 = 0.5.
      return (maxD - distance) / (maxD - minD);
  }
  return 1.0f;
}

float blendGain(float gain3d, float spatialBlend) {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  // A 3D gain of 0.2 at blend 0.5 gives 1 - 0.8 * 0.5 = 0.6.
  return 1.0f + (gain3d - 1.0f) * blend;
}

glm::vec3 toListenerSpace(const AudioListenerPose& listener, glm::vec3 point) {
  const Basis b = listenerBasis(listener);
  const glm::vec3 d = point - listener.position;
  return {glm::dot(d, b.right), glm::dot(d, b.up), glm::dot(d, b.forward)};
}

float stereoPan(const AudioListenerPose& listener, glm::vec3 sourcePosition) {
  const glm::vec3 local = toListenerSpace(listener, sourcePosition);
  const float length = glm::length(local);
  // Written as a negated test so a NaN length is centred as well.
  if (!(length > 1e-6f)) return 0.0f;
  return std::clamp(local.x / length, -1.0f, 1.0f);
}

SpatialMix spatialMix(const AudioListenerPose& listener, glm::vec3 sourcePosition,
                      AudioRolloff rolloff, float minDistance, float maxDistance,
                      float spatialBlend) {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  SpatialMix mix;
  if (blend <= 0.0f) return mix;

  const glm::vec3 local = toListenerSpace(listener, sourcePosition);
  mix.distance = glm::length(local);
  mix.gain = blendGain(rolloffGain(rolloff, mix.distance, minDistance, maxDistance), blend);
  if (mix.distance > 1e-6f && std::isfinite(mix.distance)) {
    const glm::vec3 toSource = local / mix.distance;
    mix.pan = std::clamp(toSource.x, -1.0f, 1.0f) * blend;
    // Part-2D voices are drawn towards the front, which narrows their pan in step with it.
    const glm::vec3 ahead(0.0f, 0.0f, 1.0f);
    const glm::vec3 towards = ahead + (toSource - ahead) * blend;
    const float towardsLength = glm::length(towards);
    // A source right behind at blend 0.5 cancels to a zero vector, which has no direction, so it
    // goes straight ahead.
    mix.direction = towardsLength > 1e-6f ? towards / towardsLength : ahead;
  }
  return mix;
}

}  // namespace ah
