/*
 * Draws laid-out text as textured quads, either in target pixels or in the 3D scene. draw and
 * drawInWorld bind the target, set blend and depth state and pick a matrix, then share drawQuads,
 * which builds quads one atlas page at a time and issues one draw call for each page with glyphs
 * in the layout. pageTexture keeps a GPU copy of each page it is asked for and refreshes it when
 * the page's version changes. A current GL context is needed throughout, destruction included.
 */
#include "engine/ui/GlTextRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderTarget.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"
#include "engine/ui/Font.h"

namespace ah {
namespace {
// The attribute pointers in create and the quads in drawQuads both depend on this layout, so
// change them together.
struct TextVertex {
  float position[3];
  float uv[2];
  uint8_t colour[4];
};
// Adding 0.5 rounds to nearest rather than down, so 0.5 becomes 128; clamping first keeps the
// result within a byte.
uint8_t unorm8(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
}  // namespace

GlTextRenderer::GlTextRenderer(GlContext& context) : context_(context) {}

GlTextRenderer::~GlTextRenderer() {
  // Names are generated only after the shader loads, so a renderer dropped by create has none to
  // delete.
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
}

std::unique_ptr<GlTextRenderer> GlTextRenderer::create(GlContext& context, const std::string& shaderDir) {
  std::unique_ptr<GlTextRenderer> r(new GlTextRenderer(context));
  r->ownedShader_ = ShaderProgram::load(shaderDir + "/Text.glsl");
  if (!r->ownedShader_) {
    Log::errorf("text: no text shader in '{}'", shaderDir);
    return nullptr;
  }
  r->shader_ = r->ownedShader_.get();
  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glGenBuffers(1, &r->ebo_);
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
  // The vertex array bound above records this binding, so drawQuads can refill and use the index
  // buffer after binding vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ebo_);
  const auto stride = static_cast<GLsizei>(sizeof(TextVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(TextVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(TextVertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(TextVertex, colour)));
  glBindVertexArray(0);
  return r;
}

const GlTexture& GlTextRenderer::pageTexture(const Font& font, int page) {
  const GlyphAtlas& atlas = font.atlas();
  auto& list = pages_[atlas.id()];
  const auto& src = atlas.pages()[static_cast<size_t>(page)];
  // Resizing may move the entries, so the reference is taken afterwards.
  if (list.size() <= static_cast<size_t>(page)) list.resize(static_cast<size_t>(page) + 1);
  PageTexture& pt = list[static_cast<size_t>(page)];
  if (!pt.texture) {
    TextureSettings ts;
    ts.wrap = TextureWrap::Clamp;
    ts.mipmaps = false;
    pt.texture = GlTexture::create(src.width, src.height, TextureFormat::R8, ts);
  }
  // Glyphs were added (or the page grew) since the last upload.
  if (pt.version != src.version) {
    pt.texture->upload(src.width, src.height, src.pixels);
    pt.version = src.version;
  }
  return *pt.texture;
}

void GlTextRenderer::drawQuads(Font& font, const TextLayout& layout, const glm::mat4& matrix, glm::vec2 origin,
                               float scale, float ySign, const glm::vec4& colour) {
  if (layout.glyphs.empty()) return;
  shader_->use();
  shader_->set("uMatrix", matrix);
  const uint8_t c[4] = {unorm8(colour.x), unorm8(colour.y), unorm8(colour.z), unorm8(colour.w)};
  glBindVertexArray(vao_);
  const size_t pageCount = font.atlas().pages().size();
  std::vector<TextVertex> vertices;
  for (size_t page = 0; page < pageCount; ++page) {
    vertices.clear();
    const auto& src = font.atlas().pages()[page];
    // Uses the page's present height, since growth changes it: a glyph at row 64 has v 0.25 in a
    // 256-pixel page and 0.125 once the page is 512 high.
    const float iw = 1.0f / static_cast<float>(src.width), ih = 1.0f / static_cast<float>(src.height);
    for (const PlacedGlyph& g : layout.glyphs) {
      if (static_cast<size_t>(g.page) != page) continue;
      const float x0 = origin.x + g.position.x * scale, x1 = x0 + static_cast<float>(g.width) * scale;
      // ySign is 1 where y grows downwards and -1 where it grows upwards, so the layout's rows run
      // downwards either way.
      const float y0 = origin.y + ySign * g.position.y * scale;
      const float y1 = y0 + ySign * static_cast<float>(g.height) * scale;
      const float u0 = static_cast<float>(g.atlasX) * iw, u1 = static_cast<float>(g.atlasX + g.width) * iw;
      const float v0 = static_cast<float>(g.atlasY) * ih, v1 = static_cast<float>(g.atlasY + g.height) * ih;
      const TextVertex quad[4] = {{{x0, y0, 0}, {u0, v0}, {c[0], c[1], c[2], c[3]}},
                                  {{x1, y0, 0}, {u1, v0}, {c[0], c[1], c[2], c[3]}},
                                  {{x1, y1, 0}, {u1, v1}, {c[0], c[1], c[2], c[3]}},
                                  {{x0, y1, 0}, {u0, v1}, {c[0], c[1], c[2], c[3]}}};
      vertices.insert(vertices.end(), quad, quad + 4);
    }
    if (vertices.empty()) continue;
    const size_t quads = vertices.size() / 4;
    // The index pattern is the same for every page, so the buffer is rebuilt only to grow: after
    // 10 quads, a draw of 4 uses just the first 24 indices.
    if (quads > quadCapacity_) {
      std::vector<uint32_t> indices;
      for (uint32_t q = 0; q < static_cast<uint32_t>(quads); ++q) {
        const uint32_t b = q * 4;
        indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
      }
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                   indices.data(), GL_STATIC_DRAW);
      quadCapacity_ = quads;
    }
    const GlTexture& texture = pageTexture(font, static_cast<int>(page));
    shader_->bindTexture("uAtlas", texture.id());
    // Unlike the index buffer, this binding is not part of the vertex array, so it is made again
    // before the upload.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TextVertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
  }
  glBindVertexArray(0);
}

void GlTextRenderer::draw(Font& font, const TextLayout& layout, glm::vec2 position, const glm::vec4& colour,
                          GlRenderTarget* target) {
  int w = 0, h = 0;
  if (target) {
    target->bindForDrawing();
    w = target->width();
    h = target->height();
  } else {
    context_.bindMainTarget();
    w = context_.width();
    h = context_.height();
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha uses a source factor of one so the target stores true coverage: 0.5 over an empty pixel
  // gives 0.5, where GL_SRC_ALPHA would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Pixels from the top-left, y down, as the layout counts them.
  const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(w), static_cast<float>(h), 0.0f, -1.0f, 1.0f);
  // Rounding starts the text on a whole pixel: 10.4 draws from 10.
  drawQuads(font, layout, pixels, glm::round(position), 1.0f, 1.0f, colour);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void GlTextRenderer::drawInWorld(Font& font, const TextLayout& layout, const glm::mat4& world, float unitsPerPixel,
                                 const ViewParams& view, const glm::vec4& colour, GlRenderTarget* target) {
  int w = 0, h = 0;
  if (target) {
    target->bindForDrawing();
    w = target->width();
    h = target->height();
  } else {
    context_.bindMainTarget();
    w = context_.width();
    h = context_.height();
  }
  glm::ivec4 rect = view.viewport;
  // A viewport without area means the whole target.
  if (rect.z <= 0 || rect.w <= 0) rect = {0, 0, w, h};
  glViewport(rect.x, rect.y, rect.z, rect.w);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Nearer geometry hides the text, but the text writes no depth, so the see-through parts of its
  // quads cannot block what is drawn later.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  drawQuads(font, layout, view.viewProjection() * world, glm::vec2(0.0f), unitsPerPixel, -1.0f, colour);
  glDisable(GL_BLEND);
  // Must go back on, as the mask would also stop later depth clears.
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

}  // namespace ah
