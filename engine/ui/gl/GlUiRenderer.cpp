/*
 * Draws the interface: world items in the camera overlay call, screen items and the immediate GUI
 * at the end of the GUI pass. Shapes gather as triangles and leave through one flush. Screen text
 * instead waits in a shared batch, with the bounds of each text, until a shape would cover it or
 * the frame ends, so texts share draw calls while shapes and text keep their order. The view and
 * target are set just for the overlay and switch the drawing code between world and screen. Text
 * is measured with the same font and rounded size that drawing uses.
 */
#include "engine/ui/gl/GlUiRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/FrameCommands.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/gl/GlSpriteBuffer.h"
#include "engine/render/gl/GlTexture.h"
#include "engine/render/gl/ShaderProgram.h"
#include "engine/ui/gl/Font.h"
#include "engine/ui/gl/GlTextRenderer.h"
#include "engine/ui/Gui.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

namespace ah {

namespace {

// Rounds to whole pixels, at least 1: 13.5 gives 14 and 0.2 gives 1. Measuring and drawing both go
// through it, so widths match what appears.
int pixelSize(float fontSize) { return std::max(1, static_cast<int>(std::lround(fontSize))); }

Color tinted(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

TextStyle styleFor(float fontSize, TextAnchor anchor) {
  TextStyle s;
  s.pixelSize = pixelSize(fontSize);
  // The anchor's number counts row by row in threes: 5 gives column 2 and row 1. The anchor and
  // the two alignment enums must keep this order.
  const int i = static_cast<int>(anchor);
  s.horizontal = static_cast<HorizontalAlign>(i % 3);
  s.vertical = static_cast<VerticalAlign>(i / 3);
  return s;
}

}  // namespace

// --- metrics ---

float FontMeasurer::measure(std::string_view utf8, const std::string&, float fontSize) const {
  TextStyle s;
  s.pixelSize = pixelSize(fontSize);
  key_.clear();
  // The size goes in as raw bytes of fixed length, so two different size and text pairs cannot
  // make the same key. key_ is a member to reuse its storage.
  key_.append(reinterpret_cast<const char*>(&s.pixelSize), sizeof s.pixelSize);
  key_.append(utf8);
  if (auto it = widths_.find(key_); it != widths_.end()) return it->second;
  // Texts that keep changing (a countdown) must not grow this without end.
  if (widths_.size() >= 4096) widths_.clear();
  const float width = measureText(*font_, utf8, s).x;
  widths_.emplace(key_, width);
  return width;
}

float FontMeasurer::lineHeight(const std::string&, float fontSize) const {
  // The first face sets the line height, even for text whose characters come from later faces.
  const LineMetrics m = font_->lineMetrics(0, pixelSize(fontSize));
  return m.ascender + m.descender;
}

// --- set-up ---

GlUiRenderer::GlUiRenderer(World& world) : world_(world), ui_(world.system<UiSystem>()) {}

GlUiRenderer::~GlUiRenderer() {
  // The backend may already be gone with the render system; the context outlives the world.
  if (!context_) return;
  // GL objects can be deleted only with their context current; members destroyed after this body
  // rely on it too.
  context_->makeCurrent();
  shapes_.reset();
}

bool GlUiRenderer::install(World& world, std::unique_ptr<GlRenderBackend> backend) {
  if (!backend) return false;
  GlRenderBackend& b = *backend;
  if (!world.system<GlUiRenderer>().attach(b)) return false;
  // The backend is handed over only after attach succeeds; on failure it is destroyed with the
  // parameter and the render system keeps what it had. Moving the unique_ptr does not move the
  // object, so the pointers attach stored stay valid.
  world.system<RenderSystem>().setBackend(std::move(backend));
  return true;
}

bool GlUiRenderer::attach(GlRenderBackend& backend) {
  backend.context().makeCurrent();
  text_ = GlTextRenderer::create(backend.context(), backend.shaderDir());
  shader_ = ShaderProgram::load(backend.shaderDir() + "/Ui.glsl");
  if (!text_ || !shader_) {
    Log::errorf("UI: the interface shaders in '{}' are missing or broken", backend.shaderDir());
    return false;
  }
  matrixLocation_ = shader_->location("uMatrix");
  mainTexUnit_ = shader_->textureUnit("_MainTex");
  if (!shapes_) shapes_ = std::make_unique<GlSpriteBuffer>();
  if (!font_) {
    std::unique_ptr<Font> f = Font::loadDefault();
    font_ = std::move(f);
  }
  if (font_) {
    ui_.setTextMeasurer(std::make_shared<FontMeasurer>(font_));
  } else {
    Log::warning("UI: no font found (install fonts-dejavu-core and fonts-wqy-microhei); text is not drawn");
    warnedNoFont_ = true;
  }
  backend_ = &backend;
  context_ = &backend.context();
  backend.setCameraOverlay([this](const CameraCommands& c, const ViewParams& v, GlRenderTarget* t) { drawWorld(c, v, t); });
  return true;
}

// --- drawing ---

void GlUiRenderer::setShapeState() const {
  // view_ is set only inside drawWorld. World shapes are hidden by the scene but write no depth,
  // so their transparent parts hide nothing drawn later; screen shapes ignore depth and cover by
  // drawing order.
  if (view_) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Draws what has gathered in vertices_ with one matrix and one texture, then empties it, so it
// must run before either changes.
void GlUiRenderer::flush(const glm::mat4& matrix, const GlTexture* texture) {
  if (vertices_.empty()) return;
  if (!view_ && !textBounds_.empty()) {
    // Text waiting in the batch must go first where this shape would cover it.
    float x0 = vertices_[0].position[0], y0 = vertices_[0].position[1], x1 = x0, y1 = y0;
    for (const SpriteVertex& v : vertices_) {
      x0 = std::min(x0, v.position[0]), x1 = std::max(x1, v.position[0]);
      y0 = std::min(y0, v.position[1]), y1 = std::max(y1, v.position[1]);
    }
    // Strict comparisons: a shape that starts at x 50 does not cover text that ends there. The
    // test uses the shape's whole bounding box, so at worst the text is drawn earlier than needed,
    // still in order.
    const bool covers = std::any_of(textBounds_.begin(), textBounds_.end(), [&](const glm::vec4& b) {
      return b[0] < x1 && x0 < b[2] && b[1] < y1 && y0 < b[3];
    });
    if (covers) flushText();
  }
  backend_->context().bindTarget(target_);
  if (view_ && view_->viewport.z > 0 && view_->viewport.w > 0) {
    glViewport(view_->viewport.x, view_->viewport.y, view_->viewport.z, view_->viewport.w);
  }
  setShapeState();
  shader_->use();
  ShaderProgram::set(matrixLocation_, matrix);
  ShaderProgram::bindUnit(mainTexUnit_, texture ? texture->id() : backend_->renderer().whiteTexture().id());
  shapes_->drawTriangles(vertices_);
  glDepthMask(GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  ++drawCalls_;
  vertices_.clear();
}

void GlUiRenderer::addRect(const UiRect& r, const Color& colour) {
  const uint8_t c[4] = {unorm8(colour.r), unorm8(colour.g), unorm8(colour.b), unorm8(colour.a)};
  // Texture v = 0 is the picture's bottom row, the rectangle's bottom edge.
  const SpriteVertex corners[4] = {{{r.x, r.y, 0}, {0, 1}, {c[0], c[1], c[2], c[3]}},
                             {{r.xMax(), r.y, 0}, {1, 1}, {c[0], c[1], c[2], c[3]}},
                             {{r.xMax(), r.yMax(), 0}, {1, 0}, {c[0], c[1], c[2], c[3]}},
                             {{r.x, r.yMax(), 0}, {0, 0}, {c[0], c[1], c[2], c[3]}}};
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(corners[i]);
}

const GlTexture* GlUiRenderer::imageTexture(const std::string& name) {
  auto it = images_.find(name);
  if (it != images_.end()) return it->second.get();
  // A failure is remembered as an empty entry, so it is reported once.
  auto& slot = images_[name];
  std::string error;
  auto tex = Texture::loadAsset(name, error);
  if (!tex) {
    Log::warningf("UI: image \"{}\": {}", name, error);
  } else if (!tex->path().empty()) {
    slot = GlTexture::load(tex->path());
  }
  return slot.get();
}

const TextLayout& GlUiRenderer::layoutFor(std::string_view text, const TextStyle& style, glm::vec2 box) {
  // The key is the style's three numbers and the box as raw bytes, then the text. A new box size
  // therefore makes a new layout, while a move does not: the position is added at drawing time.
  layoutKey_.clear();
  const int numbers[3] = {style.pixelSize, static_cast<int>(style.horizontal), static_cast<int>(style.vertical)};
  layoutKey_.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
  layoutKey_.append(reinterpret_cast<const char*>(&box), sizeof box);
  layoutKey_.append(text);
  auto it = layouts_.find(layoutKey_);
  if (it == layouts_.end()) {
    it = layouts_.emplace(layoutKey_, CachedLayout{layoutText(*font_, text, style, box), 0}).first;
    ++layoutsMade_;
  }
  it->second.lastUsed = uiFrame_;
  return it->second.layout;
}

void GlUiRenderer::drawText(const UiTextBlock& block, float fontSize, const glm::mat4& matrix, bool world) {
  if (!font_) return;
  // The text renderer's counter runs on, so the difference is what this call drew. Screen text
  // adds nothing here, as flushText counts it.
  const int before = text_->drawCalls();
  const TextStyle style = styleFor(fontSize, TextAnchor::UpperLeft);
  for (const UiTextLine& line : block.lines) {
    for (const UiTextRun& run : line.runs) {
      if (run.text.empty()) continue;
      const TextLayout& layout = layoutFor(run.text, style, {0.0f, 0.0f});
      const Vec2 at = line.position + Vec2(run.x, 0.0f);
      if (world) {
        // The item's pixels run y down; drawInWorld lays lines down its local -Y.
        const glm::mat4 m = matrix * glm::translate(glm::mat4(1.0f), glm::vec3(at, 0.0f)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(1, -1, 1));
        // The two flips cancel: a glyph corner at layout y 12 goes to -12 in drawInWorld and back
        // to 12 through this matrix, in the item's own y-down pixels. The item's matrix sets the
        // size, so one unit is one pixel.
        text_->drawInWorld(*font_, layout, m, 1.0f, *view_, run.color.toVec4(), target_);
      } else {
        addScreenText(layout, at, run.color);
      }
    }
  }
  drawCalls_ += text_->drawCalls() - before;
}

void GlUiRenderer::drawLabel(const std::string& text, const UiRect& rect, TextAnchor anchor, float fontSize,
                             const Color& colour) {
  if (!font_ || text.empty()) return;
  const int before = text_->drawCalls();
  const TextLayout& layout = layoutFor(text, styleFor(fontSize, anchor), {rect.width, rect.height});
  addScreenText(layout, rect.min(), colour);
  drawCalls_ += text_->drawCalls() - before;
}

void GlUiRenderer::addScreenText(const TextLayout& layout, glm::vec2 position, const Color& colour) {
  const glm::vec4 b = text_->append(*font_, layout, position, colour.toVec4(), textClip_, textBatch_);
  // Text clipped away entirely comes back as 1, 1, 0, 0 and is not recorded. An empty textBounds_
  // therefore means that nothing is waiting to be drawn.
  if (b[2] >= b[0]) textBounds_.push_back(b);
}

void GlUiRenderer::flushText() {
  if (textBounds_.empty()) return;
  // A masked shape may be waiting to draw: its scissor must not cut the batch.
  const bool scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
  if (scissor) glDisable(GL_SCISSOR_TEST);
  const int before = text_->drawCalls();
  // Each flush of a frame takes the next slot, so an unchanged interface meets its own quads again
  // in the same slot and skips the upload.
  text_->drawBatch(*font_, textBatch_, textSlot_++, nullptr);
  drawCalls_ += text_->drawCalls() - before;
  if (scissor) glEnable(GL_SCISSOR_TEST);
  textBatch_.clear();
  textBounds_.clear();
}

void GlUiRenderer::drawItem(const UiDrawItem& item, const glm::mat4& matrix, bool world) {
  // A masked item on the screen draws only inside its mask (pixels y down; GL counts up).
  const bool screenText = item.kind == UiDrawItem::Kind::Text && !world;
  if (screenText) {
    // Cut to the mask as it joins the batch; the mask's pixel edges as the scissor takes them.
    const glm::vec4 clip(std::floor(item.clip.x), std::floor(item.clip.y), std::ceil(item.clip.xMax()),
                         std::ceil(item.clip.yMax()));
    // Points at a local, so it must be cleared before this block ends.
    textClip_ = item.clipped ? &clip : nullptr;
    drawItemUnclipped(item, matrix, world);
    textClip_ = nullptr;
    return;
  }
  const bool scissor = item.clipped && !world;
  if (scissor) {
    const int h = context_->height();
    const int x0 = static_cast<int>(std::floor(item.clip.x)), x1 = static_cast<int>(std::ceil(item.clip.xMax()));
    const int y0 = static_cast<int>(std::floor(item.clip.y)), y1 = static_cast<int>(std::ceil(item.clip.yMax()));
    glEnable(GL_SCISSOR_TEST);
    // With a height of 600, a mask from y 100 to 150 starts at 600 - 150 = 450 from the bottom and
    // is 50 high. Negative sizes are a GL error, hence the limit at 0.
    glScissor(x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
  }
  drawItemUnclipped(item, matrix, world);
  if (scissor) glDisable(GL_SCISSOR_TEST);
}

void GlUiRenderer::drawItemUnclipped(const UiDrawItem& item, const glm::mat4& matrix, bool world) {
  if (item.kind == UiDrawItem::Kind::Text) {
    // In the world, text takes the item's own matrix: the text renderer adds the camera's.
    drawText(item.text, item.fontSize, world ? item.worldMatrix : matrix, world);
    return;
  }
  const GlTexture* texture = item.image.empty() ? nullptr : imageTexture(item.image);
  if (item.polygon.size() >= 3) {
    const Color& col = item.color;
    const uint8_t c[4] = {unorm8(col.r), unorm8(col.g), unorm8(col.b), unorm8(col.a)};
    const UiRect& r = item.rect;
    // Maps a corner to its place in the item's rectangle, so a partial shape shows the matching
    // part of the picture: with y 100 and height 50, p.y 110 gives v 0.8. A side of zero length
    // gives 0 instead of a division by zero.
    auto vertex = [&](Vec2 p) {
      const float u = r.width > 0 ? (p.x - r.x) / r.width : 0.0f;
      const float v = r.height > 0 ? 1.0f - (p.y - r.y) / r.height : 0.0f;
      return SpriteVertex{{p.x, p.y, 0}, {u, v}, {c[0], c[1], c[2], c[3]}};
    };
    // A fan around the first point: five points give (0,1,2), (0,2,3) and (0,3,4). This fills the
    // outline correctly when it is convex.
    for (size_t i = 1; i + 1 < item.polygon.size(); ++i) {
      vertices_.push_back(vertex(item.polygon[0]));
      vertices_.push_back(vertex(item.polygon[i]));
      vertices_.push_back(vertex(item.polygon[i + 1]));
    }
  } else if (item.polygon.empty()) {
    addRect(item.rect, item.color);
  }
  flush(matrix, texture);
}

void GlUiRenderer::drawGui(const GuiDrawItem& item, const glm::mat4& matrix) {
  const UiRect& r = item.rect;
  switch (item.kind) {
    case GuiDrawItem::Kind::Box:
    case GuiDrawItem::Kind::Panel:
      addRect(r, item.kind == GuiDrawItem::Kind::Panel ? item.color : tinted(Color(0.0f, 0.0f, 0.0f, 0.6f), item.color));
      // Drawn before the label joins the batch, so the text ends up over its own background and
      // not under it.
      flush(matrix, nullptr);
      drawLabel(item.text, {r.x + 4, r.y + 2, r.width - 8, r.height - 4}, item.alignment, item.fontSize, item.color);
      break;
    case GuiDrawItem::Kind::Button: {
      const float shade = item.state == GuiDrawItem::State::Active  ? 0.16f
                          : item.state == GuiDrawItem::State::Hover ? 0.38f
                                                                    : 0.27f;
      // A light frame around a darker face, so a button reads on black and on white.
      addRect(r, tinted(Color(0.75f, 0.75f, 0.75f, 0.9f), item.color));
      addRect({r.x + 1, r.y + 1, r.width - 2, r.height - 2}, tinted(Color(shade, shade, shade, 0.9f), item.color));
      flush(matrix, nullptr);
      drawLabel(item.text, r, item.alignment, item.fontSize, item.color);
      break;
    }
    case GuiDrawItem::Kind::Label:
      drawLabel(item.text, r, item.alignment, item.fontSize, item.color);
      break;
  }
}

void GlUiRenderer::drawWorld(const CameraCommands&, const ViewParams& view, GlRenderTarget* target) {
  view_ = &view;
  target_ = target;
  const glm::mat4 vp = view.viewProjection();
  for (const UiDrawItem& item : ui_.drawList()) {
    if (item.worldSpace) drawItem(item, vp * item.worldMatrix, true);
  }
  for (const UiDrawItem& item : ui_.worldTexts()) drawItem(item, vp * item.worldMatrix, true);
  // Cleared so that the screen pass draws without a depth test or this camera's target.
  view_ = nullptr;
  target_ = nullptr;
}

void GlUiRenderer::afterGui() {
  if (!backend_) return;
  // The GUI's items of this frame are complete once every onGUI and gui hook has run.
  ui_.publishGui();
  GlContext& context = backend_->context();
  context.makeCurrent();
  drawCalls_ = 0;
  // Pixels from the top-left, y down, as the UI counts them.
  const glm::mat4 pixels = glm::ortho(0.0f, static_cast<float>(context.width()), static_cast<float>(context.height()),
                                      0.0f, -1.0f, 1.0f);
  for (const UiDrawItem& item : ui_.drawList()) {
    if (!item.worldSpace) drawItem(item, pixels, false);
  }
  for (const GuiDrawItem& item : ui_.guiDrawList()) drawGui(item, pixels);
  // Sends the text still waiting; it must come before the draw calls are reported and the slot
  // counter restarts.
  flushText();
  textSlot_ = 0;
  backend_->addDrawCalls(drawCalls_);
  // Layouts not drawn for two seconds' worth of frames go.
  ++uiFrame_;
  // Checked every 60 frames: a layout last used at frame 100 survives the sweep at 180 and goes at
  // 240.
  if (uiFrame_ % 60 == 0) std::erase_if(layouts_, [this](const auto& kv) { return kv.second.lastUsed + 120 < uiFrame_; });
}

}  // namespace ah
