#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/MeshData.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderParams.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlTexture.h"

namespace ah {

class GlContext;
class GlMesh;
class GlRenderTarget;
class GlTexture;
class Material;
class Mesh;
class ShaderProgram;
class Texture;

struct GlFrameStats {
  int drawCalls = 0;  // scene, particles, passes and whatever the overlays drew
  int culled = 0;
  int passes = 0;  // the frame's blits
  int cameras = 0;
  int targetsMade = 0;  // framebuffers made or remade (resized, sample count changed)
  int shadowMaps = 0;       // depth maps drawn for lights that cast shadows
  int shadowDrawCalls = 0;  // their draws, not in drawCalls
};

// Draws the render model's frames with OpenGL. The model's assets are named records; this
// keeps their GPU side: meshes by asset name (primitives and glTF files; code-made meshes are
// handed over with setMeshData), textures by id and version, render textures as framebuffers
// by id (remade when their size changes). The screen is the context's main framebuffer, or a
// scaled (or, in a window, multisampled) target in front of it when the quality level asks
// for one; headless, the offscreen framebuffer multisamples itself. A screen camera with
// full-screen passes draws its scene into a multisampled target of its own, resolved into the
// single-sampled texture its passes read; its pass chain runs at the scaled resolution.
class GlRenderBackend final : public RenderBackend {
 public:
  // Called once a camera's scene is drawn, before its passes: 3D text and world-space canvases
  // go here so they sit in the scene's depth.
  using CameraOverlay = std::function<void(const CameraCommands& camera, const ViewParams& view, GlRenderTarget* target)>;

  // Nothing (and a logged error) when the shaders in `shaderDir` cannot be built.
  static std::unique_ptr<GlRenderBackend> create(GlContext& context, const std::string& shaderDir);
  ~GlRenderBackend() override;

  void submit(const FrameCommands& frame) override;
  void present() override;
  bool readPixels(const RenderTexture* texture, std::vector<uint8_t>& rgba) override;

  // Vertex data for a mesh made by code (Mesh::create); replaces what was there.
  void setMeshData(const Mesh& mesh, const MeshData& data);
  void setCameraOverlay(CameraOverlay overlay) { cameraOverlay_ = std::move(overlay); }
  // Runs just before the frame is shown (the screen's pixels are final then).
  void setBeforePresent(std::function<void()> hook) { beforePresent_ = std::move(hook); }
  // Anti-aliasing by one smoothing pass over the finished scene instead of multisampling. On
  // by default where the renderer is software (llvmpipe and its kin), where 4x multisampling
  // costs more than the rest of the frame; a window that already multisamples keeps that.
  void setSmoothingInsteadOfMultisampling(bool on) { smoothingPolicy_ = on; }
  bool smoothingInsteadOfMultisampling() const { return smoothingPolicy_; }
  // The pixels the screen's scene was drawn at in the last frame: the window's size, or less
  // when it is scaled (the interface is drawn at the window's size after it).
  glm::ivec2 sceneSize() const;
  // True when the last frame was smoothed rather than multisampled.
  bool smoothedLastFrame() const { return smoothing_; }
  // Draw calls made outside the renderer (text) count in the frame's figures.
  void addDrawCalls(int n) { stats_.drawCalls += n; }

  GlContext& context() const { return context_; }
  const std::string& shaderDir() const { return shaderDir_; }
  GlRenderer& renderer() const { return *renderer_; }
  const GlFrameStats& lastFrameStats() const { return stats_; }
  // GPU copies of textures held. A texture not drawn for 120 frames is let go (a scene that
  // is gone took its textures with it; each load makes new ones), and uploaded again if it
  // comes back.
  size_t textureCount() const { return textures_.size(); }
  // The framebuffer standing for a render texture; null for the screen's main framebuffer.
  GlRenderTarget* targetFor(const RenderTexture* texture);
  // The framebuffer a pass or camera of the current camera uses for `texture`: the scaled copy
  // when it is part of a scaled pass chain.
  GlRenderTarget* chainTargetFor(const RenderTexture* texture);

 private:
  struct MeshEntry {
    std::unique_ptr<GlMesh> mesh;
  };
  struct TextureEntry {
    std::unique_ptr<GlTexture> texture;
    uint64_t version = 0;
    uint64_t lastFrame = 0;
  };
  // A material's values as the renderer takes them, read again only when its version moves.
  struct MaterialEntry {
    DrawMaterial values;  // texture left null: the texture's own version is checked per draw
    const Texture* mainTexture = nullptr;
    uint64_t version = 0;
    uint64_t lastFrame = 0;
  };
  struct TargetEntry {
    std::unique_ptr<GlRenderTarget> target;
    uint64_t lastFrame = 0;
  };

  GlRenderBackend(GlContext& context, std::unique_ptr<GlRenderer> renderer);
  const GlMesh* meshFor(const Mesh& mesh);
  // The mesh, submesh and placement of a draw; false when it has no mesh to draw.
  bool placeDraw(const DrawCommand& d, DrawItem& item);
  const GlTexture* textureFor(const Texture& texture);
  DrawMaterial drawMaterial(const Material* material);
  void prepareScreen(const FrameCommands& frame);
  void runBlit(const BlitCommand& blit);
  GlRenderTarget* fitTarget(TargetEntry& e, const RenderTexture& texture, int width, int height);
  void beginChain(const CameraCommands& cam);
  GlRenderTarget* sceneTargetFor(const CameraCommands& cam, const GlRenderTarget* target);
  int scaledSize(int pixels) const;
  glm::ivec4 scaledViewport(const RenderTexture* target, glm::ivec4 viewport) const;

  GlContext& context_;
  std::string shaderDir_;
  std::unique_ptr<GlRenderer> renderer_;
  std::map<std::string, MeshEntry, std::less<>> meshes_;
  std::map<uint64_t, TextureEntry> textures_;
  std::unordered_map<uint64_t, MaterialEntry> materials_;  // by material id
  std::map<uint64_t, TargetEntry> targets_;
  // A screen camera's pass-chain textures at the scaled resolution, by id.
  std::map<uint64_t, TargetEntry> scaledTargets_;
  // Textures of the current camera's chain that use scaledTargets_.
  std::vector<const RenderTexture*> scaledChain_;
  // Multisampled scenes of screen cameras with passes, one a size, kept across frames.
  std::vector<TargetEntry> sceneTargets_;
  int samples_ = 0;  // the frame's multisampling, 0 when off
  bool smoothingPolicy_ = false;
  // How the scene's textures are made: mip levels are not blended where the renderer is software.
  TextureSettings textureSettings_;
  bool smoothing_ = false;  // this frame ends with the smoothing pass
  const ShaderProgram* smoothingShader_ = nullptr;
  // A scaled scene is smoothed at its own size into this, then stretched to the window: the
  // smoothing's taps cost per pixel, and a filtered stretch costs one.
  std::unique_ptr<GlRenderTarget> smoothedTarget_;
  bool sceneMsaaMissing_ = false;  // reported once
  // Stands for the screen when the frame is scaled or multisampled; null draws straight in.
  std::unique_ptr<GlRenderTarget> screenTarget_;
  bool useScreenTarget_ = false;
  float resolutionScale_ = 1.0f;
  int headlessSamples_ = -1;  // asked of the offscreen framebuffer
  const RenderTexture* screen_ = nullptr;
  uint64_t frame_ = 0;
  std::vector<DrawItem> items_;
  std::vector<DrawItem> shadowCasters_;
  // Refilled every frame; kept so their storage is.
  SceneLighting lighting_;
  ShaderProperties blitProperties_;
  GlFrameStats stats_;
  CameraOverlay cameraOverlay_;
  std::function<void()> beforePresent_;
};

// The game's backend over `context`, with the content folder's shaders.
std::unique_ptr<RenderBackend> createGlRenderBackend(GlContext& context);

}  // namespace ah
