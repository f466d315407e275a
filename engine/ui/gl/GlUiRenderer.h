#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/gl/GlSpriteBuffer.h"
#include "engine/ui/gl/GlTextRenderer.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/TextMeasurer.h"
#include "engine/ui/UiDrawItem.h"

namespace ah {

class Font;
class GlContext;
class GlRenderBackend;
class GlRenderTarget;
class GlTexture;
class ShaderProgram;
class UiSystem;
struct CameraCommands;
struct GuiDrawItem;
struct ViewParams;

// Glyph metrics of a real font, so UI layout matches what is drawn.
class FontMeasurer final : public TextMeasurer {
 public:
  explicit FontMeasurer(std::shared_ptr<Font> font) : font_(std::move(font)) {}
  // Remembered by size and text: the layout asks for the same words every frame.
  float measure(std::string_view utf8, const std::string& font, float fontSize) const override;
  float lineHeight(const std::string& font, float fontSize) const override;

 private:
  std::shared_ptr<Font> font_;
  mutable std::unordered_map<std::string, float> widths_;
  mutable std::string key_;
};

// Draws the world's UI with OpenGL over the frame the GL backend made: 3D text and
// world-space canvases inside each camera's scene, then on the screen the overlay images and
// texts, the canvases and the immediate-mode GUI, in that order. Text uses one FreeType
// fallback chain (Latin, Cyrillic, Simplified Chinese); a character none of its fonts has
// shows as a box.
class GlUiRenderer final : public System {
 public:
  explicit GlUiRenderer(World& world);
  ~GlUiRenderer() override;

  // Makes `backend` the world's renderer and draws the UI over it; the UI then lays text out
  // with the font's metrics. False (nothing changed) when the UI shaders cannot be built.
  static bool install(World& world, std::unique_ptr<GlRenderBackend> backend);

  // After every onGUI: the screen-space UI goes over the finished scene.
  void afterGui() override;

  Font* font() const { return font_.get(); }
  int drawCalls() const { return drawCalls_; }
  // Texts laid out since the renderer was made: unchanged text is laid out once.
  int layoutsMade() const { return layoutsMade_; }
  const GlTextRenderer* textRenderer() const { return text_.get(); }

 private:
  bool attach(GlRenderBackend& backend);
  void drawWorld(const CameraCommands& camera, const ViewParams& view, GlRenderTarget* target);
  void drawItem(const UiDrawItem& item, const glm::mat4& matrix, bool world);
  void drawItemUnclipped(const UiDrawItem& item, const glm::mat4& matrix, bool world);
  void drawGui(const GuiDrawItem& item, const glm::mat4& matrix);
  void drawText(const UiTextBlock& block, float fontSize, const glm::mat4& matrix, bool world);
  void setShapeState() const;
  void drawLabel(const std::string& text, const UiRect& rect, TextAnchor anchor, float fontSize, const Color& colour);
  void addRect(const UiRect& rect, const Color& colour);
  void flush(const glm::mat4& matrix, const GlTexture* texture);
  // Screen text waits in one batch (a draw per glyph page) until a shape is about to cover
  // some of it, or the screen is done.
  void addScreenText(const TextLayout& layout, glm::vec2 position, const Color& colour);
  void flushText();
  // Text laid out once while it stays the same (same words, size, alignment, box), kept while
  // it is drawn: laying out and measuring every frame was a fifth of the frame's own work.
  const TextLayout& layoutFor(std::string_view text, const TextStyle& style, glm::vec2 box);
  const GlTexture* imageTexture(const std::string& name);

  struct CachedLayout {
    TextLayout layout;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<std::string, CachedLayout> layouts_;
  std::string layoutKey_;
  uint64_t uiFrame_ = 0;

  World& world_;
  UiSystem& ui_;
  GlRenderBackend* backend_ = nullptr;  // owned by the render system
  GlContext* context_ = nullptr;
  std::shared_ptr<Font> font_;
  std::unique_ptr<GlTextRenderer> text_;
  std::unique_ptr<ShaderProgram> shader_;
  int matrixLocation_ = -1;  // looked up once, not by name every draw
  int mainTexUnit_ = -1;
  std::map<std::string, std::unique_ptr<GlTexture>, std::less<>> images_;
  std::vector<SpriteVertex> vertices_;
  std::unique_ptr<GlSpriteBuffer> shapes_;
  int drawCalls_ = 0;
  int layoutsMade_ = 0;
  GlTextRenderer::Batch textBatch_;
  std::vector<glm::vec4> textBounds_;  // x0, y0, x1, y1 of each text in the batch
  size_t textSlot_ = 0;                // batches drawn so far this frame
  const glm::vec4* textClip_ = nullptr;  // the mask of the item being drawn, on the screen
  // Set while drawing inside a camera's scene.
  const ViewParams* view_ = nullptr;
  GlRenderTarget* target_ = nullptr;
  bool warnedNoFont_ = false;
};

}  // namespace ah
