/*
 * Draws laid-out glyphs as textured quads, grouped by atlas page because each draw call binds one
 * page's texture. Immediate drawing, on the screen or in the world, builds and sends its quads at
 * once. Batched drawing first gathers quads from several layouts, then draws them page by page
 * from GPU buffers kept per slot, uploading just those whose contents changed. Both paths refresh
 * a page's texture from the atlas when its version has moved on. After drawing, blending is off
 * and face culling and depth testing are on.
 */
#include "engine/ui/gl/GlTextRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlSpriteBuffer.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"
#include "engine/ui/gl/Font.h"

namespace ah {

GlTextRenderer::GlTextRenderer(GlContext& context) : context_(context) {}

// Defined here because some of the owned types are only declared in the header and must be
// complete to be destroyed.
GlTextRenderer::~GlTextRenderer() = default;

std::unique_ptr<GlTextRenderer> GlTextRenderer::create(GlContext& context, const std::string& shaderDir) {
  std::unique_ptr<GlTextRenderer> r(new GlTextRenderer(context));
  r->ownedShader_ = ShaderProgram::load(shaderDir + "/Text.glsl");
  if (!r->ownedShader_) {
    Log::errorf("text: no text shader in '{}'", shaderDir);
    return nullptr;
  }
  r->shader_ = r->ownedShader_.get();
  r->matrixLocation_ = r->shader_->location("uMatrix");
  r->atlasUnit_ = r->shader_->textureUnit("uAtlas");
  r->quads_ = std::make_unique<GlSpriteBuffer>();
  return r;
}

// Textures are kept by atlas id, then page, so one renderer can serve several fonts. The returned
// texture holds the page's current pixels, so callers ask for it just before they bind.
const GlTexture& GlTextRenderer::pageTexture(const Font& font, int page) {
  const GlyphAtlas& atlas = font.atlas();
  auto& list = pages_[atlas.id()];
  const auto& src = atlas.pages()[static_cast<size_t>(page)];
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

// `scale` and `ySign` fit one routine to both uses: 1 and +1 for pixels counted downwards, world
// units per pixel and -1 for local Y pointing up. A glyph at y 10, 20 high, with scale 0.01 and
// ySign -1 spans y -0.1 to -0.3.
void GlTextRenderer::drawQuads(Font& font, const TextLayout& layout, const glm::mat4& matrix, glm::vec2 origin,
                               float scale, float ySign, const glm::vec4& colour) {
  // Glyph edges blend over what is there; both faces show, so 3D text reads mirrored from behind.
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up in the target: 0.5 over 0.5 gives 0.75,
  // where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  shader_->use();
  ShaderProgram::set(matrixLocation_, matrix);
  const uint8_t c[4] = {unorm8(colour.x), unorm8(colour.y), unorm8(colour.z), unorm8(colour.w)};
  const size_t pageCount = font.atlas().pages().size();
  std::vector<SpriteVertex>& vertices = vertices_;
  for (size_t page = 0; page < pageCount; ++page) {
    vertices.clear();
    const auto& src = font.atlas().pages()[page];
    const float iw = 1.0f / static_cast<float>(src.width), ih = 1.0f / static_cast<float>(src.height);
    for (const PlacedGlyph& g : layout.glyphs) {
      if (static_cast<size_t>(g.page) != page) continue;
      const float x0 = origin.x + g.position.x * scale, x1 = x0 + static_cast<float>(g.width) * scale;
      const float y0 = origin.y + ySign * g.position.y * scale;
      const float y1 = y0 + ySign * static_cast<float>(g.height) * scale;
      const float u0 = static_cast<float>(g.atlasX) * iw, u1 = static_cast<float>(g.atlasX + g.width) * iw;
      const float v0 = static_cast<float>(g.atlasY) * ih, v1 = static_cast<float>(g.atlasY + g.height) * ih;
      const SpriteVertex quad[4] = {{{x0, y0, 0}, {u0, v0}, {c[0], c[1], c[2], c[3]}},
                                    {{x1, y0, 0}, {u1, v0}, {c[0], c[1], c[2], c[3]}},
                                    {{x1, y1, 0}, {u1, v1}, {c[0], c[1], c[2], c[3]}},
                                    {{x0, y1, 0}, {u0, v1}, {c[0], c[1], c[2], c[3]}}};
      vertices.insert(vertices.end(), quad, quad + 4);
    }
    if (vertices.empty()) continue;
    const GlTexture& texture = pageTexture(font, static_cast<int>(page));
    ShaderProgram::bindUnit(atlasUnit_, texture.id());
    quads_->drawQuads(vertices);
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

// True for no pages as well as for pages with no quads, since clear() leaves the page lists in
// place.
bool GlTextRenderer::Batch::empty() const {
  return std::all_of(pages.begin(), pages.end(), [](const auto& p) { return p.empty(); });
}

void GlTextRenderer::Batch::clear() {
  for (auto& p : pages) p.clear();
}

// Works on the CPU alone: it makes no GL call, and the quads wait in the batch for drawBatch.
glm::vec4 GlTextRenderer::append(const Font& font, const TextLayout& layout, glm::vec2 position,
                                 const glm::vec4& colour, const glm::vec4* clip, Batch& batch) const {
  glm::vec4 bounds(1.0f, 1.0f, 0.0f, 0.0f);
  bool any = false;
  // A whole-pixel origin keeps glyph texels from being smeared over two pixels: 10.4 becomes 10.
  const glm::vec2 origin = glm::round(position);
  const uint8_t c[4] = {unorm8(colour.x), unorm8(colour.y), unorm8(colour.z), unorm8(colour.w)};
  const auto& pages = font.atlas().pages();
  if (batch.pages.size() < pages.size()) batch.pages.resize(pages.size());
  for (const PlacedGlyph& g : layout.glyphs) {
    const auto& src = pages[static_cast<size_t>(g.page)];
    const float iw = 1.0f / static_cast<float>(src.width), ih = 1.0f / static_cast<float>(src.height);
    float x0 = origin.x + g.position.x, x1 = x0 + static_cast<float>(g.width);
    float y0 = origin.y + g.position.y, y1 = y0 + static_cast<float>(g.height);
    float u0 = static_cast<float>(g.atlasX) * iw, u1 = static_cast<float>(g.atlasX + g.width) * iw;
    float v0 = static_cast<float>(g.atlasY) * ih, v1 = static_cast<float>(g.atlasY + g.height) * ih;
    if (clip) {
      // Cut on the CPU instead of a scissor per item, so masked text joins the batch; the
      // texture coordinates are cut in step, so what is left samples the same texels.
      const float cx0 = std::max(x0, (*clip)[0]), cx1 = std::min(x1, (*clip)[2]);
      const float cy0 = std::max(y0, (*clip)[1]), cy1 = std::min(y1, (*clip)[3]);
      if (cx0 >= cx1 || cy0 >= cy1) continue;
      // A glyph cut away or with no area was skipped above, so these divisions are by a positive
      // number. Drawn at x 100 to 110 with u 0.2 to 0.3 and clipped at 104, a glyph gets du 0.01
      // and u0 0.24.
      const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
      u0 += (cx0 - x0) * du;
      u1 -= (x1 - cx1) * du;
      v0 += (cy0 - y0) * dv;
      v1 -= (y1 - cy1) * dv;
      x0 = cx0, x1 = cx1, y0 = cy0, y1 = cy1;
    }
    const SpriteVertex quad[4] = {{{x0, y0, 0}, {u0, v0}, {c[0], c[1], c[2], c[3]}},
                                  {{x1, y0, 0}, {u1, v0}, {c[0], c[1], c[2], c[3]}},
                                  {{x1, y1, 0}, {u1, v1}, {c[0], c[1], c[2], c[3]}},
                                  {{x0, y1, 0}, {u0, v1}, {c[0], c[1], c[2], c[3]}}};
    auto& out = batch.pages[static_cast<size_t>(g.page)];
    out.insert(out.end(), quad, quad + 4);
    // The first quad replaces the start value; merging with it would stretch the bounds towards
    // the target's corner.
    bounds = any ? glm::vec4(std::min(bounds[0], x0), std::min(bounds[1], y0), std::max(bounds[2], x1),
                             std::max(bounds[3], y1))
                 : glm::vec4(x0, y0, x1, y1);
    any = true;
  }
  return bounds;
}

// Each slot and page pair owns a buffer plus a CPU copy of what it last received. Callers should
// number batches in the same order every frame, so that each is compared with its own predecessor.
void GlTextRenderer::drawBatch(Font& font, const Batch& batch, size_t slot, GlRenderTarget* target) {
  if (batch.empty()) return;
  const glm::ivec2 size = context_.bindTarget(target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  shader_->use();
  ShaderProgram::set(matrixLocation_, glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f));
  if (kept_.size() <= slot) kept_.resize(slot + 1);
  auto& keptPages = kept_[slot];
  if (keptPages.size() < batch.pages.size()) keptPages.resize(batch.pages.size());
  for (size_t page = 0; page < batch.pages.size(); ++page) {
    const auto& quads = batch.pages[page];
    if (quads.empty()) continue;
    KeptQuads& k = keptPages[page];
    if (!k.buffer) k.buffer = std::make_unique<GlSpriteBuffer>();
    // Sizes are compared first, so memcmp stays inside both arrays. Equal bytes mean equal quads;
    // a harmless byte difference costs just an upload.
    const bool same = k.uploaded.size() == quads.size() &&
                      std::memcmp(k.uploaded.data(), quads.data(), quads.size() * sizeof(SpriteVertex)) == 0;
    if (!same) {
      k.buffer->uploadQuads(quads);
      k.uploaded.assign(quads.begin(), quads.end());
      ++uploads_;
    }
    // Fetched even when the quads are unchanged, since the page itself may have gained glyphs.
    ShaderProgram::bindUnit(atlasUnit_, pageTexture(font, static_cast<int>(page)).id());
    k.buffer->drawUploadedQuads();
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

void GlTextRenderer::draw(Font& font, const TextLayout& layout, glm::vec2 position, const glm::vec4& colour,
                          GlRenderTarget* target) {
  const glm::ivec2 size = context_.bindTarget(target);
  glDisable(GL_DEPTH_TEST);
  // Pixels from the top-left, y down, as the layout counts them.
  const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(size.x), static_cast<float>(size.y), 0.0f, -1.0f, 1.0f);
  drawQuads(font, layout, pixels, glm::round(position), 1.0f, 1.0f, colour);
  glEnable(GL_DEPTH_TEST);
}

void GlTextRenderer::drawInWorld(Font& font, const TextLayout& layout, const glm::mat4& world, float unitsPerPixel,
                                 const ViewParams& view, const glm::vec4& colour, GlRenderTarget* target) {
  const glm::ivec4 rect = view.viewportIn(context_.bindTarget(target));
  glViewport(rect.x, rect.y, rect.z, rect.w);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Text is hidden by nearer things but writes no depth, or the transparent parts of its quads
  // would hide what is drawn behind them later.
  glDepthMask(GL_FALSE);
  drawQuads(font, layout, view.viewProjection() * world, glm::vec2(0.0f), unitsPerPixel, -1.0f, colour);
  // The mask must be back on, because glClear leaves depth alone while it is off.
  glDepthMask(GL_TRUE);
}

}  // namespace ah
