/*
 * Feeds tables of hand-worked cases to rolloffGain(), spatialMix(), stereoPan() and
 * toListenerSpace(), and compares the results within small tolerances. The tests climb from
 * distance alone, to distance and side blended with flat 2D sound, to side under a turned
 * listener, and end with the full change into listener axes. No device, clock or state is shared
 * between them, so a row can be added or moved freely.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/audio/AudioSpatial.h"

namespace ah {
namespace {

struct RolloffCase {
  const char* label;
  AudioRolloff rolloff;
  float distance;
  float minDistance;
  float maxDistance;
  float gain;
};

TEST(AudioSpatial, RolloffCurves) {
  const float inf = std::numeric_limits<float>::infinity();
  // The logarithmic gain is min / distance with the distance held between min and max: 2 / 10 =
  // 0.2, and 500 is held at 50, giving 2 / 50 = 0.04. The linear gain is (max - distance) / (max -
  // min): (12 - 4.5) / 10 = 0.75. An infinite distance is silent even on the logarithmic curve,
  // where holding it at max would give 1 / 50.
  const RolloffCase cases[] = {
      {"log on the listener", AudioRolloff::Logarithmic, 0.0f, 2.0f, 50.0f, 1.0f},
      {"log inside min", AudioRolloff::Logarithmic, 1.0f, 2.0f, 50.0f, 1.0f},
      {"log at min", AudioRolloff::Logarithmic, 2.0f, 2.0f, 50.0f, 1.0f},
      {"log at twice min", AudioRolloff::Logarithmic, 4.0f, 2.0f, 50.0f, 0.5f},
      {"log between", AudioRolloff::Logarithmic, 10.0f, 2.0f, 50.0f, 0.2f},
      {"log at max", AudioRolloff::Logarithmic, 50.0f, 2.0f, 50.0f, 0.04f},
      {"log beyond max keeps the max level", AudioRolloff::Logarithmic, 500.0f, 2.0f, 50.0f, 0.04f},
      {"log max below min", AudioRolloff::Logarithmic, 10.0f, 2.0f, 1.0f, 1.0f},
      {"log min 0 is silent off the listener", AudioRolloff::Logarithmic, 0.5f, 0.0f, 50.0f, 0.0f},
      {"linear inside min", AudioRolloff::Linear, 1.0f, 2.0f, 12.0f, 1.0f},
      {"linear at min", AudioRolloff::Linear, 2.0f, 2.0f, 12.0f, 1.0f},
      {"linear between", AudioRolloff::Linear, 4.5f, 2.0f, 12.0f, 0.75f},
      {"linear at max", AudioRolloff::Linear, 12.0f, 2.0f, 12.0f, 0.0f},
      {"linear beyond max", AudioRolloff::Linear, 40.0f, 2.0f, 12.0f, 0.0f},
      {"linear max equal min", AudioRolloff::Linear, 2.5f, 2.0f, 2.0f, 0.0f},
      {"infinite distance", AudioRolloff::Logarithmic, inf, 1.0f, 50.0f, 0.0f},
      {"nan distance", AudioRolloff::Linear, std::nanf(""), 1.0f, 50.0f, 0.0f},
  };
  for (const RolloffCase& c : cases) {
    EXPECT_NEAR(rolloffGain(c.rolloff, c.distance, c.minDistance, c.maxDistance), c.gain, 1e-6f)
        << c.label;
  }
}

struct BlendCase {
  float spatialBlend;
  glm::vec3 source;
  float gain;
  float pan;
};

// Listener at the origin facing +Z; logarithmic, min 1, max 100.
TEST(AudioSpatial, BlendMixesTwoDimensionalAndPositionalSound) {
  // The blend moves gain and pan in a straight line from the 2D values (1 and 0) to the 3D ones.
  // At 0.5 and 4 m to the right that is 1 + 0.5 * (0.25 - 1) = 0.625 and 0.5 * 1 = 0.5.
  const BlendCase cases[] = {
      {0.0f, {40.0f, 0.0f, 0.0f}, 1.0f, 0.0f},  // 2D: distance and side ignored
      {0.0f, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
      {1.0f, {4.0f, 0.0f, 0.0f}, 0.25f, 1.0f},    // fully 3D, to the right
      {1.0f, {-4.0f, 0.0f, 0.0f}, 0.25f, -1.0f},  // to the left
      {1.0f, {0.0f, 0.0f, 4.0f}, 0.25f, 0.0f},    // ahead
      {1.0f, {0.0f, 0.0f, -4.0f}, 0.25f, 0.0f},   // behind
      {0.5f, {4.0f, 0.0f, 0.0f}, 0.625f, 0.5f},   // half way on both
      {2.0f, {4.0f, 0.0f, 0.0f}, 0.25f, 1.0f},    // clamped to 1
      {-1.0f, {4.0f, 0.0f, 0.0f}, 1.0f, 0.0f},    // clamped to 0
  };
  // The pans in the table hold only for the default pose, so new defaults in AudioListenerPose
  // would break them.
  const AudioListenerPose listener;
  for (const BlendCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "blend " << c.spatialBlend << " at " << c.source.x << "," << c.source.z);
    const SpatialMix mix =
        spatialMix(listener, c.source, AudioRolloff::Logarithmic, 1.0f, 100.0f, c.spatialBlend);
    EXPECT_NEAR(mix.gain, c.gain, 1e-6f);
    EXPECT_NEAR(mix.pan, c.pan, 1e-6f);
    // The direction must have length 1 in every row, also in the second one, where the source sits
    // on the listener and there is no offset to normalise.
    EXPECT_NEAR(glm::length(mix.direction), 1.0f, 1e-5f);
  }
}

struct PanCase {
  const char* label;
  // Written in the table as position, forward, up.
  AudioListenerPose listener;
  glm::vec3 source;
  float pan;
};

TEST(AudioSpatial, PanFollowsListenerOrientation) {
  const float h = std::sqrt(0.5f);
  // Pan is the share of the unit direction to the source that lies along the listener's right. For
  // (1, 0, 1) seen from the origin facing +Z this is 1 / sqrt(2), the value in h.
  const PanCase cases[] = {
      {"facing +Z, source on +X", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {3, 0, 0}, 1.0f},
      {"facing -Z, source on +X is on the left",
       {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}},
       {3, 0, 0},
       -1.0f},
      {"facing +X, source on +Z is on the left",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       {0, 0, 3},
       -1.0f},
      {"facing +X, source ahead", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {5, 0, 0}, 0.0f},
      {"listener moved", {{10, 0, 10}, {0, 0, 1}, {0, 1, 0}}, {9, 0, 10}, -1.0f},
      {"45 degrees right", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {1, 0, 1}, h},
      {"unnormalised, tilted up vector", {{0, 0, 0}, {0, 0, 5}, {0, 2, 1}}, {2, 0, 0}, 1.0f},
      {"upside down swaps sides", {{0, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {2, 0, 0}, -1.0f},
      {"overhead is centred", {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {0, 7, 0}, 0.0f},
      {"on the listener", {{1, 2, 3}, {0, 0, 1}, {0, 1, 0}}, {1, 2, 3}, 0.0f},
      {"degenerate pose falls back", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {3, 0, 0}, 1.0f},
      // As a camera pitched up from facing +Z: +X stays on the right.
      {"looking straight up", {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}}, {3, 0, 0}, 1.0f},
  };
  for (const PanCase& c : cases) {
    const float pan = stereoPan(c.listener, c.source);
    EXPECT_NEAR(pan, c.pan, 1e-5f) << c.label;
    // Normalising a zero vector gives NaN, which is the risk in the rows with the source on the
    // listener and with the all-zero pose.
    EXPECT_FALSE(std::isnan(pan)) << c.label;
  }
}

TEST(AudioSpatial, ListenerSpaceIsRightUpForward) {
  // Turned 90 degrees to face +X: world +Z is on its left, world -X behind.
  const AudioListenerPose listener{{1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // The offset from the listener is (0, 2, 5). Facing +X its right is world -Z, so x is -5, y
  // stays 2 and z, the forward part, is 0. Lengths are kept, not normalised.
  const glm::vec3 p = toListenerSpace(listener, {1, 2, 5});
  EXPECT_NEAR(p.x, -5.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  EXPECT_NEAR(p.z, 0.0f, 1e-5f);
  // The offset is (-4, 0, 0), straight against the forward axis, so what lies behind has a
  // negative z.
  EXPECT_NEAR(toListenerSpace(listener, {-3, 0, 0}).z, -4.0f, 1e-5f);
}

}  // namespace
}  // namespace ah
