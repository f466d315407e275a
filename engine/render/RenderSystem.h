#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/FrameCommands.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderScaleController.h"

namespace ah {

class Camera;
class Light;
class Material;
class MeshRenderer;
class ParticleEmitter;
class RenderTexture;

struct QualityLevel {
  const char* name;
  int antiAliasing;  // samples: 0, 2 or 4
  bool shadows;
  float resolutionScale;
  int shadowResolution = 0;  // pixels a side of a shadow map
};

// The world's rendering: it knows the enabled cameras, lights, renderers and emitters, and
// once a frame turns them into FrameCommands for the backend (the null backend unless the app
// sets another). Holds the scene's fog and ambient light and the quality level. Components
// make it on first use; an app that wants a backend from the first frame asks for it first.
class RenderSystem : public System {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  void setBackend(std::unique_ptr<RenderBackend> backend);
  RenderBackend& backend() { return *backend_; }
  // The backend as the null backend, or null when another is set.
  NullRenderBackend* nullBackend() { return dynamic_cast<NullRenderBackend*>(backend_.get()); }

  // The last frame built; its pointers are good until objects change.
  const FrameCommands& lastFrame() const { return frame_; }
  RenderTexture& screen() { return *screen_; }

  // --- fog and ambient light (RenderSettings) ---
  FogCommand fog;
  Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
  // Reads a scene's "render" settings block; unset keys take their defaults. Bad values are
  // logged, naming the scene and key, and left at their defaults.
  void applySceneSettings(const nlohmann::json& render, const std::string& sceneName);

  // --- quality (QualitySettings) ---
  static const std::vector<QualityLevel>& qualityLevels();
  int qualityLevel() const { return qualityLevel_; }
  void setQualityLevel(int level, bool applyExpensiveChanges);
  int antiAliasing() const { return antiAliasing_; }
  // Overrides the level's multisampling: 0 (or 1) for none, 2, 4 or 8 samples.
  void setAntiAliasing(int samples);
  bool shadows() const { return shadows_; }
  float resolutionScale() const { return resolutionScale_; }
  // The player's render scale for the 3D scene: 0 is automatic, otherwise a fixed share of
  // the window (0.5 to 1). The frame draws at the smaller of it and the level's scale; the
  // interface is drawn at the window's size whatever it is.
  void setRenderScale(float scale);
  float renderScale() const { return renderScale_; }
  // Automatic scaling follows the frame times only where it is allowed (a window on a
  // software renderer); elsewhere automatic is full scale.
  void setAdaptiveScale(bool allowed);
  bool adaptiveScale() const { return adaptive_; }
  // One frame's wall time, for the automatic scale.
  void addFrameTime(float seconds);
  // The scale the next frame's scene is drawn at.
  float frameScale() const;

  // --- registries, kept by the components' onEnable/onDisable ---
  void addCamera(Camera* c);
  void removeCamera(Camera* c);
  void addLight(Light* l);
  void removeLight(Light* l);
  void addRenderer(MeshRenderer* r);
  void removeRenderer(MeshRenderer* r);
  void addEmitter(ParticleEmitter* e);
  void removeEmitter(ParticleEmitter* e);
  const std::vector<Camera*>& camerasInOrder();
  size_t rendererCount() const { return renderers_.size(); }

  // Graphics::blit lands here. Blits made outside rendering join the next frame's list.
  void recordBlit(RenderTexture& source, RenderTexture& destination, const Material* material);

  void render() override;
  void endFrame() override;
  void sceneLoaded() override;

 private:
  void renderCamera(Camera& camera, int index);
  void collectDraws(Camera& camera, CameraCommands& out);
  void collectShadowCasters();

  World& world_;
  std::unique_ptr<RenderBackend> backend_;
  std::shared_ptr<RenderTexture> screen_;
  FrameCommands frame_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<ParticleEmitter*> emitters_;
  std::vector<BlitCommand> pendingBlits_;
  // Kept between frames so a steady frame allocates nothing.
  std::vector<Camera*> orderedCameras_, camerasThisFrame_;
  std::vector<Component*> passScratch_;
  std::vector<std::shared_ptr<RenderTexture>> tempScratch_;
  bool inRender_ = false;
  int currentCamera_ = -1;
  int currentPass_ = -1;
  bool rendered_ = false;
  int qualityLevel_ = 2;
  int antiAliasing_ = 4;
  bool shadows_ = true;
  float resolutionScale_ = 1.0f;
  float renderScale_ = 0.0f;
  bool adaptive_ = false;
  RenderScaleController scaleController_;
};

}  // namespace ah
