#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/FrameCommands.h"
#include "engine/render/Ray.h"

namespace ah {

class RenderTexture;

// Draws the scene from its object's transform, looking along the object's +Z with +Y up.
//
// Conventions: the projection is left-handed perspective with depth -1..1 (glm's
// perspectiveLH_NO), the view matrix is lookAtLH from the transform. Screen points are pixels
// with (0, 0) at the TOP-LEFT corner of the camera's target (the screen, or its target
// texture), as the UI and the immediate-mode GUI count them, y growing downwards. Viewport
// points are the same, normalised to 0..1 across the camera's rect. `rect` is normalised
// too, also from the top-left. In screen and viewport points z is the distance in front of
// the camera along its forward axis (negative behind it).
class Camera : public Behaviour {
  AH_COMPONENT(Camera, Behaviour)
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  // Null draws to the screen.
  std::shared_ptr<RenderTexture> targetTexture;
  // Cameras draw in increasing depth; later ones draw over earlier ones.
  float depth = 0.0f;
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height
  int cullingMask = -1;               // layers drawn, one bit a layer

  // The enabled camera on the active object tagged "MainCamera", or null.
  static Camera* main();
  // Enabled cameras of the current world on active objects, in depth order.
  static std::vector<Camera*> allCameras();

  // Size of what the camera draws into, rect applied.
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Mat4 projectionMatrix() const;
  Mat4 worldToCameraMatrix() const;  // the view matrix

  Ray screenPointToRay(const Vec2& pixel) const;
  Ray viewportPointToRay(const Vec2& viewport) const;
  // x, y in pixels from the top-left; z the distance in front of the camera.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;
  // The world point at distance z in front of the camera under the given point.
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;
  Vec3 screenToWorldPoint(const Vec3& pixel) const;

  void onEnable() override;
  void onDisable() override;

 private:
  Vec2 targetSize() const;
};

}  // namespace ah
