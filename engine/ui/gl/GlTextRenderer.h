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

  int drawCalls() const { return drawCalls_; }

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
  std::unique_ptr<ShaderProgram> ownedShader_;
  std::map<uint64_t, std::vector<PageTexture>> pages_;
  std::vector<SpriteVertex> vertices_;  // kept between draws, so drawing allocates nothing
  std::unique_ptr<GlSpriteBuffer> quads_;
  int drawCalls_ = 0;
};

}  // namespace ah
