#pragma once

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace ah {

// Plain records a renderer draws from, whatever the backend. Colours are linear RGB(A);
// angles are degrees; directions need not be normalised.

enum class LightType { Directional, Point, Spot };

struct LightParams {
  LightType type = LightType::Point;
  glm::vec3 position{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  // where the light shines (spot, directional)
  glm::vec3 colour{1.0f};
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  // the whole cone
  bool shadows = false;     // spot and directional; point lights cast none
};

enum class FogMode { None, Linear, Exponential, ExponentialSquared };

struct FogParams {
  FogMode mode = FogMode::None;
  glm::vec3 colour{0.5f};
  float density = 0.01f;  // exponential modes
  float start = 0.0f;     // linear mode, distances from the camera
  float end = 300.0f;
};

struct SceneLighting {
  glm::vec3 ambient{0.2f};
  FogParams fog;
  // Any number; each object is lit by the (at most) eight point or spot lights that reach it
  // and matter most, plus the first directional light.
  std::vector<LightParams> lights;
};

enum class ClearMode { Colour, DepthOnly, None };

struct ViewParams {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  // x, y from the bottom-left corner, width, height in pixels; a zero size means the whole target.
  glm::ivec4 viewport{0};
  ClearMode clear = ClearMode::Colour;
  glm::vec4 clearColour{0.0f, 0.0f, 0.0f, 1.0f};

  glm::vec3 position() const;
  glm::vec3 forward() const;
  glm::mat4 viewProjection() const { return projection * view; }
  // The viewport on a target of `size` pixels: all of it when none is set.
  glm::ivec4 viewportIn(glm::ivec2 size) const {
    return viewport.z > 0 && viewport.w > 0 ? viewport : glm::ivec4(0, 0, size.x, size.y);
  }

  // Left-handed helpers: the camera looks along +Z of its own frame, depth maps to -1..1.
  static glm::mat4 perspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
  static glm::mat4 orthographic(float halfHeight, float aspect, float nearPlane, float farPlane);
  static glm::mat4 lookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up = {0, 1, 0});
};

}  // namespace ah
