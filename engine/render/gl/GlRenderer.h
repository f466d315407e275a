#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderParams.h"
#include "engine/render/gl/ShaderProperties.h"

namespace ah {

class GlContext;
class GlMesh;
class GlRenderTarget;
class GlTexture;
class ShaderProgram;

struct DrawMaterial {
  glm::vec4 colour{1.0f};
  // White when unset. For a render target, take colourTexture() after drawing into it: that
  // call resolves multisampling.
  const GlTexture* texture = nullptr;
  glm::vec4 textureScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
  glm::vec4 emission{0.0f};
  bool unlit = false;
  // Blended over what is behind it, drawn after every opaque item, furthest first.
  bool transparent = false;
  bool doubleSided = false;
  // Replaces the built-in lit or unlit shader; it is given the same uniforms.
  const ShaderProgram* shader = nullptr;
};

struct DrawItem {
  const GlMesh* mesh = nullptr;
  int submesh = -1;  // all of them when negative
  glm::mat4 world{1.0f};
  DrawMaterial material;
};

struct Billboard {
  glm::vec3 position{0.0f};
  glm::vec4 colour{1.0f};
  float size = 1.0f;
  float rotation = 0.0f;  // degrees about the view axis
};

enum class BlendMode { Alpha, Additive };

struct BillboardBatch {
  std::vector<Billboard> billboards;
  const GlTexture* texture = nullptr;  // white when unset
  BlendMode blend = BlendMode::Alpha;
};

struct RenderStats {
  int drawCalls = 0;
  int batches = 0;  // instanced draws among them
  int culled = 0;
  int passes = 0;
  int shadowMaps = 0;       // depth maps drawn (a map still good from an earlier call is not)
  int shadowDrawCalls = 0;  // their draws, not counted in drawCalls
  int targetsMade = 0;      // the shadow maps' texture, made or remade
};

// The low-level drawing path: lists of items from a camera into a target (the context's main
// framebuffer when the target is null), particles, and full-screen passes. It knows nothing
// of scenes; the render components above it fill in the records.
class GlRenderer {
 public:
  // Loads the built-in shaders from `shaderDir` (content/shaders); logs and returns nothing
  // when one of them is missing or does not compile.
  static std::unique_ptr<GlRenderer> create(GlContext& context, const std::string& shaderDir);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  void render(const ViewParams& view, const SceneLighting& lighting, std::span<const DrawItem> items,
              GlRenderTarget* target = nullptr);
  void drawBillboards(const ViewParams& view, const BillboardBatch& batch, const FogParams& fog = {},
                      GlRenderTarget* target = nullptr);
  // Draws `source` through `shader` (a copy when null) over the whole of `destination`. The
  // source is bound as "_MainTex" with "_MainTex_TexelSize" = (1/w, 1/h, w, h). A null source
  // or destination is the main framebuffer; the two may be the same target.
  void blit(GlRenderTarget* source, GlRenderTarget* destination, const ShaderProgram* shader = nullptr,
            const ShaderProperties& properties = {});

  // A shader by content name ("Lit", "Custom/VHSeffect"), compiled once; null when missing.
  const ShaderProgram* shader(std::string_view name);
  const GlTexture& whiteTexture() const { return *white_; }
  GlContext& context() const { return context_; }

  // What casts shadows in the render() calls that follow (only mesh, submesh and world are
  // read), and the maps' size in pixels a side. Spot lights and the first directional light
  // whose `shadows` is set get a depth map each; point lights cast none. A size of 0 frees
  // the maps. A list equal to the last one keeps maps whose light has not moved.
  void setShadowCasters(std::span<const DrawItem> casters, int mapSize);

  // Identical opaque items (mesh, texture, material values, a 16 m cell) share one instanced
  // draw of the built-in shaders. On by default; off draws every item on its own.
  void setBatching(bool on) { batching_ = on; }
  bool batching() const { return batching_; }

  // Opaque items first lay down their depth alone, so the colour pass shades each visible
  // pixel once: where shading is what costs (a software renderer), hidden surfaces are free.
  void setDepthPrepass(bool on) { depthPrepass_ = on; }
  bool depthPrepass() const { return depthPrepass_; }

  const RenderStats& stats() const { return stats_; }
  void resetStats() { stats_ = {}; }

 private:
  struct Impl;
  explicit GlRenderer(GlContext& context);
  void bindTarget(GlRenderTarget* target, const ViewParams& view);
  // The depth map of one light into layer `layer`, unless the one there is still good.
  void drawShadowMap(int layer, const glm::mat4& lightViewProjection);
  bool ensureShadowLayers(int layers);

  GlContext& context_;
  std::string shaderDir_;
  std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> shaders_;
  std::unique_ptr<GlTexture> white_;
  std::unique_ptr<Impl> impl_;
  RenderStats stats_;
  bool batching_ = true;
  bool depthPrepass_ = false;
};

}  // namespace ah
