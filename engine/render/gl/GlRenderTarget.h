#pragma once

#include <memory>

#include "engine/render/PixelImage.h"
#include "engine/render/gl/GlTexture.h"

namespace ah {

struct RenderTargetSettings {
  int width = 256;
  int height = 256;
  bool depth = true;
  // 0 or 1 draws straight into the colour texture; more draws into multisampled buffers that
  // resolve into it before it is read.
  int msaaSamples = 0;
  TextureFilter filter = TextureFilter::Linear;
  TextureWrap wrap = TextureWrap::Clamp;
};

// An offscreen framebuffer with a colour texture (RGBA8) and an optional depth buffer.
class GlRenderTarget {
 public:
  // Logs and returns nothing when the driver rejects the framebuffer.
  static std::unique_ptr<GlRenderTarget> create(const RenderTargetSettings& settings);
  ~GlRenderTarget();
  GlRenderTarget(const GlRenderTarget&) = delete;
  GlRenderTarget& operator=(const GlRenderTarget&) = delete;

  // Keeps the target's identity (textures bound elsewhere stay valid); contents are lost.
  bool resize(int width, int height);
  bool setMsaaSamples(int samples);

  // Binds the framebuffer to draw into and sets the viewport to the whole target.
  void bindForDrawing();
  // The colour texture, resolved first when multisampled and drawn since the last resolve.
  const GlTexture& colourTexture();
  PixelImage readPixels();
  // Resolves (or copies) this target's colour into `destination`'s texture; both must have the
  // same size. Depth stays behind.
  void resolveInto(GlRenderTarget& destination);

  int width() const { return settings_.width; }
  int height() const { return settings_.height; }
  int msaaSamples() const { return samples_; }
  bool hasDepth() const { return settings_.depth; }
  unsigned framebuffer() const { return drawFbo_; }

 private:
  explicit GlRenderTarget(const RenderTargetSettings& settings);
  bool build();
  void release();
  void resolve();

  RenderTargetSettings settings_;
  int samples_ = 0;
  std::unique_ptr<GlTexture> colour_;
  unsigned resolveFbo_ = 0;  // holds the colour texture
  unsigned drawFbo_ = 0;     // == resolveFbo_ without MSAA
  unsigned msaaColour_ = 0;
  unsigned depth_ = 0;
  bool dirty_ = false;
};

}  // namespace ah
