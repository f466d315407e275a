/*
 * Converts between Euler degrees and quaternions, and rounds numbers. eulerFromQuat reads matrix
 * entries that match the multiplication order in quatFromEuler, so the two must change together.
 */
#include "engine/core/Math.h"

#include <cmath>

namespace ah {

Quat quatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {
float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  // fmod keeps the sign: -90 stays -90 here and becomes 270.
  if (d < 0) d += 360.0f;
  // A tiny negative angle plus 360 can round to 360 itself, which is outside the range.
  if (d >= 359.9995f) d = 0.0f;
  return d;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& qIn) {
  // Decompose R = Ry * Rx * Rz.
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // glm is column-major: m[col][row].
  const float sinX = -m[2][1];
  float x, y, z;
  if (std::abs(sinX) < 0.99999f) {
    x = std::asin(sinX);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: fold the roll into the yaw.
    x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

// Relies on the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace ah
