#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/BoundingBox.h"

namespace ah {

class Camera;
class Component;
class Material;
class Mesh;
class MeshRenderer;
class ParticleEmitter;
class RenderTexture;
struct Particle;

// One frame of the render model as plain records, handed to a RenderBackend. Pointers stay
// valid while the backend's submit() runs (and until the scene next changes); backends copy
// what they keep.

enum class CameraClearFlags { Skybox, SolidColor, DepthOnly, Nothing };
enum class LightKind { Directional, Point, Spot };
enum class FogKind { Linear, Exponential, ExponentialSquared };
inline constexpr std::array<const char*, 4> enumNames(CameraClearFlags) {
  return {"Skybox", "SolidColor", "DepthOnly", "Nothing"};
}
inline constexpr std::array<const char*, 3> enumNames(LightKind) { return {"Directional", "Point", "Spot"}; }
inline constexpr std::array<const char*, 3> enumNames(FogKind) {
  return {"Linear", "Exponential", "ExponentialSquared"};
}

struct DrawCommand {
  const MeshRenderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  int submesh = 0;  // index into the renderer's materials
  Mat4 world{1.0f};
  BoundingBox bounds;     // world space
  float distance = 0.0f;  // from the camera to the bounds' centre, for sorting
};

struct ParticleBatchCommand {
  const ParticleEmitter* emitter = nullptr;
  const Material* material = nullptr;  // null: the default particle look
  const std::vector<Particle>* particles = nullptr;
};

struct LightCommand {
  LightKind type = LightKind::Point;
  Vec3 position{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // where it shines
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;
  float spotAngle = 30.0f;  // the whole cone, degrees
  bool shadows = false;
};

struct FogCommand {
  bool enabled = false;
  FogKind mode = FogKind::ExponentialSquared;
  Color color{0.5f, 0.5f, 0.5f, 1.0f};
  float density = 0.01f;
  float start = 0.0f;
  float end = 300.0f;
};

// A full-screen copy through a material (a plain copy when null).
struct BlitCommand {
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  const Material* material = nullptr;
  int camera = -1;  // index in FrameCommands::cameras of the camera whose pass made it, or -1
  int pass = -1;    // index in that camera's passes
};

// One onRenderImage call: the component, what it read and where it had to write.
struct PassCommand {
  const Component* component = nullptr;
  std::string typeName;
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
  int firstBlit = 0;  // the blits it made, as a range of FrameCommands::blits
  int blitCount = 0;
};

struct CameraCommands {
  const Camera* camera = nullptr;
  std::string name;  // the camera's object
  Mat4 view{1.0f};
  Mat4 projection{1.0f};  // left-handed, depth -1..1
  Vec3 position{0.0f};
  // Pixels of `target`, x and y from the bottom-left corner as GL counts them.
  glm::ivec4 viewport{0};
  CameraClearFlags clear = CameraClearFlags::Skybox;
  Color background = Color::black();
  // Where the scene is drawn: the camera's output, or the first pass's source when it has passes.
  RenderTexture* target = nullptr;
  // The camera's target texture, or the screen.
  RenderTexture* output = nullptr;
  std::vector<DrawCommand> draws;  // opaque first (front to back), then transparent (back to front)
  std::vector<ParticleBatchCommand> particles;
  std::vector<PassCommand> passes;
  int culled = 0;  // renderers dropped by the frustum
};

struct FrameCommands {
  uint64_t frame = 0;
  RenderTexture* screen = nullptr;
  std::vector<CameraCommands> cameras;  // in depth order
  std::vector<LightCommand> lights;
  Color ambient{0.2f, 0.2f, 0.2f, 1.0f};
  FogCommand fog;
  // Every blit of the frame in order: those of passes and those code made outside them.
  std::vector<BlitCommand> blits;
  // Opaque renderers with castShadows, whatever any camera sees: something behind the camera
  // still throws a shadow into its view. Empty unless a light casts shadows this frame.
  std::vector<DrawCommand> shadowCasters;
  int qualityLevel = 2;
  int antiAliasing = 0;
  bool shadows = true;
  int shadowResolution = 0;  // pixels a side of each shadow map
  float resolutionScale = 1.0f;

  void clear();
  // A new camera entry at the end; its lists reuse the storage of an earlier frame's, so a
  // steady frame allocates nothing for them.
  CameraCommands& addCamera();

 private:
  std::vector<CameraCommands> spareCameras_;
};

}  // namespace ah
