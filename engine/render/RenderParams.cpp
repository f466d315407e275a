/*
 * Builds left-handed camera matrices, and reads a camera's world position and direction back out
 * of a view matrix.
 */
#include "engine/render/RenderParams.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace ah {

glm::vec3 ViewParams::position() const { return glm::vec3(glm::inverse(view)[3]); }

// The third row of a view matrix is the camera's +Z axis in world space, since a rotation's
// inverse is its transpose.
glm::vec3 ViewParams::forward() const { return glm::normalize(glm::vec3(view[0][2], view[1][2], view[2][2])); }

glm::mat4 ViewParams::perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane) {
  return glm::perspectiveLH_NO(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
}

glm::mat4 ViewParams::orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
  const float hw = halfHeight * aspect;
  return glm::orthoLH_NO(-hw, hw, -halfHeight, halfHeight, nearPlane, farPlane);
}

glm::mat4 ViewParams::lookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up) {
  return glm::lookAtLH(eye, target, up);
}

}  // namespace ah
