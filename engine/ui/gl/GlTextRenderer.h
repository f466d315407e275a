#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/RenderParams.h"
#include "engine/render/gl/GlSpriteBuffer.h"
#include "engine/ui/TextLayout.h"

namespace ah {

class Font;
class GlContext;
class GlRenderTarget;
class GlSpriteBuffer;
class GlTexture;
class ShaderProgram;

// Draws laid-out text from a font's atlas: on screen in pixels, or on a quad in the world.
class GlTextRenderer {
 public:
  // Logs and returns nothing when Text.glsl is missing or broken.
  static std::unique_ptr<GlTextRenderer> create(GlContext& context, const std::string& shaderDir);
  ~GlTextRenderer();
  GlTextRenderer(const GlTextRenderer&) = delete;
  GlTextRenderer& operator=(const GlTextRenderer&) = delete;

  // The layout box's top-left corner goes `position` pixels from the target's top-left.
  void draw(Font& font, const TextLayout& layout, glm::vec2 position, const glm::vec4& colour,
            GlRenderTarget* target = nullptr);
  // 3D text: the box's top-left at the local origin, x along local +X, lines going down local
  // -Y, `unitsPerPixel` world units a layout pixel. The front faces -Z, so it reads left to
  // right to a camera looking along +Z; from behind it shows mirrored (both sides draw).
  void drawInWorld(Font& font, const TextLayout& layout, const glm::mat4& world, float unitsPerPixel,
                   const ViewParams& view, const glm::vec4& colour, GlRenderTarget* target = nullptr);

  // Screen text gathered to draw together: per atlas page, its glyph quads in drawing order.
  struct Batch {
    std::vector<std::vector<SpriteVertex>> pages;
    bool empty() const;
    void clear();  // keeps the storage, so a batch filled every frame allocates nothing
  };
  // Adds the layout's glyphs with the box's top-left `position` pixels from the target's
  // top-left, cut to `clip` (x0, y0, x1, y1 in pixels) when given. Returns the pixel bounds of
  // what it added as x0, y0, x1, y1; x1 < x0 when nothing was.
  glm::vec4 append(const Font& font, const TextLayout& layout, glm::vec2 position, const glm::vec4& colour,
                   const glm::vec4* clip, Batch& batch) const;
  // One draw call per atlas page. `slot` tells the frame's batches apart (0, 1, ...): a slot
  // whose quads are the ones it drew last time is drawn again without an upload.
  void drawBatch(Font& font, const Batch& batch, size_t slot, GlRenderTarget* target = nullptr);

  int drawCalls() const { return drawCalls_; }
  // Glyph quads sent to the GPU by drawBatch, in calls.
  int uploads() const { return uploads_; }

 private:
  struct PageTexture {
    std::unique_ptr<GlTexture> texture;
    uint64_t version = 0;
  };
  GlTextRenderer(GlContext& context);
  void drawQuads(Font& font, const TextLayout& layout, const glm::mat4& matrix, glm::vec2 origin, float scale,
                 float ySign, const glm::vec4& colour);
  const GlTexture& pageTexture(const Font& font, int page);

  GlContext& context_;
  const ShaderProgram* shader_ = nullptr;
  int matrixLocation_ = -1;  // looked up once, not by name every draw
  int atlasUnit_ = -1;
  std::unique_ptr<ShaderProgram> ownedShader_;
  std::map<uint64_t, std::vector<PageTexture>> pages_;
  std::vector<SpriteVertex> vertices_;  // kept between draws, so drawing allocates nothing
  std::unique_ptr<GlSpriteBuffer> quads_;
  struct KeptQuads {
    std::unique_ptr<GlSpriteBuffer> buffer;
    std::vector<SpriteVertex> uploaded;
  };
  std::vector<std::vector<KeptQuads>> kept_;  // by slot, then page
  int drawCalls_ = 0;
  int uploads_ = 0;
};

}  // namespace ah
