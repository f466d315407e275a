/*
 * Registers cameras with the RenderSystem while enabled and converts between world, viewport and
 * screen points. targetSize() is the base of the pixel arithmetic, and rect cuts the camera's part
 * out of it. Screen functions only map pixels to or from viewport points and leave the projection
 * to the viewport functions. These work from the transform's axes and the field of view, without
 * using the matrices.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"

namespace ah {

AH_REFLECT(Camera) {
  t.field(AH_FIELD(fieldOfView));
  t.field(AH_FIELD(nearClipPlane));
  t.field(AH_FIELD(farClipPlane));
  t.field(AH_FIELD(clearFlags));
  t.field(AH_FIELD(backgroundColor));
  t.field(AH_FIELD(targetTexture));
  t.field(AH_FIELD(depth));
  t.field(AH_FIELD(rect));
  t.field(AH_FIELD(cullingMask));
}

// Takes the first enabled camera in the order the world lists the tagged objects; depth plays no
// part.
Camera* Camera::main() {
  World* w = World::current();
  if (!w) return nullptr;
  for (GameObject* go : w->findAllWithTag("MainCamera")) {
    for (Camera* c : go->getComponents<Camera>()) {
      if (c->enabled()) return c;
    }
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  World* w = World::current();
  if (!w) return {};
  return w->system<RenderSystem>().camerasInOrder();
}

void Camera::onEnable() { world().system<RenderSystem>().addCamera(this); }
void Camera::onDisable() { world().system<RenderSystem>().removeCamera(this); }

// The whole target, before rect is applied; callers scale by rect themselves.
Vec2 Camera::targetSize() const {
  if (targetTexture) return {static_cast<float>(targetTexture->width()), static_cast<float>(targetTexture->height())};
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

// Rounded to the nearest pixel and at least 1, so a rect of zero width still gives a usable size.
int Camera::pixelWidth() const { return std::max(1, static_cast<int>(std::lround(targetSize().x * rect.z))); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(std::lround(targetSize().y * rect.w))); }

float Camera::aspect() const {
  const Vec2 s = targetSize();
  const float w = s.x * rect.z;
  const float h = s.y * rect.w;
  // An empty target or rect gives 1, which avoids a division by zero in the projection.
  return h > 0.0f && w > 0.0f ? w / h : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
  const float n = std::max(nearClipPlane, 1e-4f);
  // Keeps far beyond near so the depth range cannot collapse: near 0.3 with far 0.1 uses 0.3003.
  const float f = std::max(farClipPlane, n * 1.001f);
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  const Vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

Ray Camera::viewportPointToRay(const Vec2& viewport) const {
  // Viewport y grows downwards; normalised device y grows upwards.
  const Vec2 ndc(viewport.x * 2.0f - 1.0f, 1.0f - viewport.y * 2.0f);
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  const Vec3 local(ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.0f);
  const Transform& t = transform();
  const Vec3 dir = glm::normalize(t.right() * local.x + t.up() * local.y + t.forward() * local.z);
  // Starts the ray on the near plane. Dividing by the cosine to the forward axis lengthens slanted
  // rays: with near 0.3 the central ray moves 0.3, one 60 degrees off axis 0.6.
  return {t.position() + dir * (nearClipPlane / glm::dot(dir, t.forward())), dir};
}

Ray Camera::screenPointToRay(const Vec2& pixel) const {
  const Vec2 s = targetSize();
  // Removes the rect's offset, then divides by its size: on a 1920 wide target with rect x 0.5 and
  // width 0.5, pixel 1440 gives (1440 - 960) / 960 = 0.5.
  const Vec2 vp((pixel.x - rect.x * s.x) / (rect.z * s.x), (pixel.y - rect.y * s.y) / (rect.w * s.y));
  return viewportPointToRay(vp);
}

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Transform& t = transform();
  const Vec3 d = world - t.position();
  const float z = glm::dot(d, t.forward());
  const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
  // Project onto the plane one unit ahead; |z| keeps points behind the camera mirrored
  // rather than blowing up, and z's sign tells callers which side they are on.
  const float denom = std::abs(z) > 1e-6f ? z : 1e-6f;
  const float nx = glm::dot(d, t.right()) / (denom * tanHalf * aspect());
  const float ny = glm::dot(d, t.up()) / (denom * tanHalf);
  return {(nx + 1.0f) * 0.5f, (1.0f - ny) * 0.5f, z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  const Vec3 vp = worldToViewportPoint(world);
  const Vec2 s = targetSize();
  return {rect.x * s.x + vp.x * rect.z * s.x, rect.y * s.y + vp.y * rect.w * s.y, vp.z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  const Ray r = viewportPointToRay(Vec2(viewport));
  const Transform& t = transform();
  // viewport.z is depth along forward, not length along the ray, hence the division by the cosine.
  // This matches the z that worldToViewportPoint() returns.
  return t.position() + r.direction * (viewport.z / glm::dot(r.direction, t.forward()));
}

Vec3 Camera::screenToWorldPoint(const Vec3& pixel) const {
  const Vec2 s = targetSize();
  const Vec2 vp((pixel.x - rect.x * s.x) / (rect.z * s.x), (pixel.y - rect.y * s.y) / (rect.w * s.y));
  return viewportToWorldPoint(Vec3(vp, pixel.z));
}

}  // namespace ah
